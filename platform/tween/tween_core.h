#pragma once
// The state every tween shares: settings, timing, loops and notifications. Value tweens and
// sequences differ only in how they capture their start and render a point of a loop.

#include <functional>
#include <memory>

#include "platform/objects.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace kestrova::detail {

class TweenCore : public std::enable_shared_from_this<TweenCore> {
 public:
  virtual ~TweenCore() = default;

  // Settings.
  float delay = 0;
  float duration = 0;
  int loops = 1;  // -1: forever
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  float overshoot = 1.70158f, period = 0;
  EaseFunction customEase;
  bool unscaled = false;
  bool autoKill = true;
  bool relative = false;
  Object* target = nullptr;
  std::shared_ptr<Liveness> targetLife;

  std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
  Event<> completedEvent, updatedEvent;

  // State.
  bool killed = false;
  bool playing = true;
  bool started = false;
  bool complete = false;
  double elapsed = 0;  // delay included
  int completedLoops = 0;
  TweenCore* parent = nullptr;  // the sequence that plays it
  long long madeInFrame = -1;   // the frame it was made in; -1 between frames

  bool infinite() const { return loops < 0; }
  double fullDuration() const { return delay + double(duration) * (loops < 0 ? 1 : loops); }
  bool targetGone() const { return targetLife && !targetLife->alive; }
  float EaseValue(float t) const;

  // Renders the tween at `e` seconds from its start (delay included) and notifies start,
  // loop ends and completion crossed on the way.
  void GotoElapsed(double e);
  void Complete();
  void Kill(bool complete);
  // Drops the callbacks, and with them any handle a callback holds on its own tween.
  virtual void ReleaseCallbacks();
  // Back to the start: start values shown again (once captured), notifications re-armed.
  virtual void Rewind();

 protected:
  virtual void Capture() = 0;
  // `eased` is the eased progress of one loop, `loop` the loop it is in.
  virtual void RenderAt(float eased, int loop, bool loopChanged) = 0;

  int renderedLoop_ = -1;
};

using CorePtr = std::shared_ptr<TweenCore>;

}  // namespace kestrova::detail
