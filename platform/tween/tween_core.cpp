#include "platform/tween/tween_core.h"

#include <cmath>

namespace kestrova::detail {

float TweenCore::EaseValue(float t) const {
  if (ease == Ease::Custom && customEase) return customEase(t);
  return Evaluate(ease, t, overshoot, period);
}

void TweenCore::GotoElapsed(double e) {
  if (killed) return;
  CorePtr self = shared_from_this();  // a callback may drop the last handle
  if (e < 0) e = 0;
  double full = fullDuration();
  // Frame times summed in floating point land a hair short of the end; that counts as the end.
  constexpr double kEndTolerance = 1e-5;
  if (!infinite() && e > full - kEndTolerance) e = full;
  elapsed = e;
  if (e < delay && !started) return;
  if (!started) {
    started = true;
    Capture();
    if (onStart) onStart();
    if (killed) return;
  }
  double p = std::max(0.0, e - delay);
  int loop;
  float t;
  if (duration <= 0) {
    loop = infinite() ? 0 : loops - 1;
    t = 1;
  } else {
    loop = static_cast<int>(std::floor(p / duration));
    t = static_cast<float>((p - double(loop) * duration) / duration);
    if (!infinite() && loop >= loops) loop = loops - 1, t = 1;
  }
  auto shownIn = [this](int l, float x) { return (loopType == LoopType::Yoyo && l % 2 == 1) ? 1 - x : x; };
  // A loop left behind is finished first, so that what happens at its end (a sequence's last
  // callbacks) is not skipped.
  if (loop > renderedLoop_ && renderedLoop_ >= 0 && !targetGone())
    RenderAt(EaseValue(shownIn(renderedLoop_, 1)), renderedLoop_, false);
  if (killed) return;
  float shown = shownIn(loop, t);
  bool loopChanged = loop != renderedLoop_;
  renderedLoop_ = loop;
  if (!targetGone()) RenderAt(EaseValue(shown), loop, loopChanged);
  if (onUpdate) onUpdate();
  updatedEvent.Invoke();
  if (killed) return;
  bool atEnd = !infinite() && e >= full;
  int done = atEnd ? loops : loop;
  if (done < completedLoops) completedLoops = done;
  while (completedLoops < done) {
    ++completedLoops;
    if (onStepComplete) onStepComplete();
    if (killed) return;
  }
  if (!atEnd) {
    complete = false;
    return;
  }
  if (!complete) {
    complete = true;
    if (onComplete) onComplete();
    completedEvent.Invoke();
  }
}

void TweenCore::Complete() {
  if (killed || complete) return;
  if (!infinite()) {
    GotoElapsed(fullDuration());
    return;
  }
  // Forever has no end: the end of one loop stands for it.
  CorePtr self = shared_from_this();
  if (!started) {
    started = true;
    Capture();
  }
  if (!targetGone()) RenderAt(EaseValue(loopType == LoopType::Yoyo ? 0.0f : 1.0f), 0, false);
  complete = true;
  if (onComplete) onComplete();
  completedEvent.Invoke();
}

void TweenCore::Kill(bool completeFirst) {
  if (killed) return;
  CorePtr self = shared_from_this();
  if (completeFirst) Complete();
  if (killed) return;
  killed = true;
  playing = false;
  auto last = std::move(onKill);
  ReleaseCallbacks();
  if (last) last();
}

void TweenCore::ReleaseCallbacks() {
  onStart = onUpdate = onStepComplete = onComplete = onKill = nullptr;
  completedEvent.RemoveAllListeners();
  updatedEvent.RemoveAllListeners();
}

void TweenCore::Rewind() {
  elapsed = 0;
  completedLoops = 0;
  complete = false;
  renderedLoop_ = -1;
  if (started && !targetGone()) RenderAt(EaseValue(0), 0, true);
}

}  // namespace kestrova::detail
