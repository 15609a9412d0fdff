#pragma once
// A timeline of tweens and callbacks played as one tween.

#include <vector>

#include "platform/tween/tween_core.h"

namespace kestrova::detail {

class SequenceCore : public TweenCore {
 public:
  SequenceCore() { ease = Ease::Linear; }

  // False (with a logged error) for a tween that is killed, has started, is in a sequence, or
  // is this one.
  bool Place(float at, const CorePtr& tween);
  void PlaceCallback(float at, std::function<void()> fn);
  void ShiftAll(float by);  // makes room at the start
  float lastPlacedStart = 0;

  void Rewind() override;
  // A killed sequence lets go of its tweens too.
  void ReleaseCallbacks() override;

 protected:
  void Capture() override {}
  void RenderAt(float eased, int loop, bool loopChanged) override;

 private:
  struct Item {
    float start = 0;
    CorePtr tween;
    std::function<void()> callback;
    float span() const { return tween ? float(tween->fullDuration()) : 0; }
  };
  void Insert(Item item);

  std::vector<Item> items_;  // by start time, insertion order among equals
  float local_ = -1;         // where the timeline was last rendered; -1 before its start
};

}  // namespace kestrova::detail
