#pragma once
// Plays the tweens of the current engine: a component on a persistent object "[Tweens]",
// made when the first tween is, that advances every playing tween once per frame in Update.
// A tween first advances on the frame after the one it was made in (or, made between frames,
// on the next frame), whatever the order of Update calls.

#include <vector>

#include "platform/tween/tween_core.h"

namespace kestrova::detail {

class TweenRunner : public Component {
 public:
  static TweenRunner& Get();
  void Add(CorePtr core);
  void Update() override;
  void OnDestroy() override;

  // Top-level tweens not yet killed, in the order they were made.
  std::vector<CorePtr> Live() const;

 private:
  void Advance(TweenCore& core);
  std::vector<CorePtr> active_, added_;
};

}  // namespace kestrova::detail
