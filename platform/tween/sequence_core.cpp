/*
 * Plays child tweens and callbacks from one list sorted by start time. Place and PlaceCallback
 * fill it through Insert, which also stretches the duration; TweenCore::GotoElapsed then calls
 * RenderAt, which steps the children from the last rendered time to the new one.
 */
#include "platform/tween/sequence_core.h"

#include <algorithm>

#include "platform/log.h"

namespace kestrova::detail {

void SequenceCore::Insert(Item item) {
  auto at =
      std::upper_bound(items_.begin(), items_.end(), item.start, [](float s, const Item& i) { return s < i.start; });
  // Read before the move below empties item.tween, after which span() would be 0.
  float end = item.start + item.span();
  items_.insert(at, std::move(item));
  duration = std::max(duration, end);
}

bool SequenceCore::Place(float at, const CorePtr& tween) {
  if (!tween || tween->killed || tween->parent || tween->started || tween.get() == this) {
    Log::Error("A tween that is killed, playing or already in a sequence cannot be added to another");
    return false;
  }
  for (TweenCore* p = parent; p; p = p->parent)
    if (p == tween.get()) {
      Log::Error("A sequence cannot contain itself");
      return false;
    }
  // Inside a sequence a tween plays once through; forever would never end the sequence.
  if (tween->loops < 0) tween->loops = 1;
  tween->parent = this;
  tween->playing = true;
  lastPlacedStart = std::max(0.0f, at);
  Insert({lastPlacedStart, tween, {}});
  return true;
}

void SequenceCore::PlaceCallback(float at, std::function<void()> fn) {
  Insert({std::max(0.0f, at), nullptr, std::move(fn)});
}

void SequenceCore::ShiftAll(float by) {
  for (Item& i : items_) i.start += by;
  duration += by;
}

void SequenceCore::ReleaseCallbacks() {
  TweenCore::ReleaseCallbacks();
  for (Item& i : items_)
    if (i.tween) i.tween->ReleaseCallbacks();
  items_.clear();
}

void SequenceCore::Rewind() {
  // Latest first, so that what the earliest tweens set is what stays.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if (it->tween) it->tween->Rewind();
  local_ = -1;
  elapsed = 0;
  completedLoops = 0;
  complete = false;
  renderedLoop_ = -1;
}

void SequenceCore::RenderAt(float eased, int loop, bool loopChanged) {
  CorePtr self = shared_from_this();
  float to = eased * duration;
  // Restart and Incremental replay the children from their start in a new loop; Yoyo runs them
  // back from where they stand.
  if (loopChanged && local_ >= 0 && loopType != LoopType::Yoyo) {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
      if (it->tween) it->tween->Rewind();
    local_ = -1;
  }
  float from = local_;
  local_ = to;
  // Callbacks may add to the sequence; walk a copy.
  std::vector<Item> items = items_;
  if (to >= from) {
    for (const Item& i : items) {
      if (killed) return;
      if (i.tween) {
        // A long step still ends a child: one at 1 to 2 seconds, stepped from 0.5 to 3, goes to
        // min(3 - 1, 1) = 1 and completes.
        if (to >= i.start && (from < i.start + i.span() || !i.tween->complete))
          i.tween->GotoElapsed(std::min(to - i.start, i.span()));
      } else if (from < i.start && i.start <= to) {
        // A callback at 1.0 runs on the step 0.9 to 1.0, not on 1.0 to 1.1. One at 0 runs because
        // local_ begins at -1.
        i.callback();
      }
    }
  } else {
    // Going back runs no callbacks and visits later children first, so an earlier child has the
    // last word on a shared value.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
      if (it->tween && from > it->start) it->tween->GotoElapsed(std::max(0.0f, to - it->start));
  }
}

}  // namespace kestrova::detail
