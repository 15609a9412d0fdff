#pragma once
// Tweens: a value carried from where it is to an end value over a duration along an easing
// curve, with delays, loops and events. A Tween is a handle: copies refer to the same tween,
// and a default one refers to none (every call on it is then harmless).
//
//   Tweens::Move(car->transform(), target, 1.0f).SetEase(Ease::InCubic).OnComplete([] { ... });
//
// Tweens start on the frame after they are made (unless paused), advance in Update with the
// game's time (or real time with SetUpdate(true)), and are killed when they complete (unless
// SetAutoKill(false)) or when their target object is destroyed. They are driven by a
// component on a persistent object "[Tweens]" that the first tween of an engine makes.

#include <functional>
#include <memory>

#include "platform/objects.h"
#include "platform/tween/ease.h"

namespace kestrova {

enum class LoopType { Restart, Yoyo, Incremental };

namespace detail {
class TweenCore;
}

class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

  Tween& SetEase(Ease ease, float overshoot = 1.70158f, float period = 0);
  Tween& SetEase(EaseFunction ease);
  Tween& SetDelay(float seconds);
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1: forever
  Tween& SetUpdate(bool unscaledTime);
  Tween& SetRelative(bool relative = true);  // the end value is an offset from the start
  Tween& SetAutoKill(bool autoKill);
  // Ties the tween to an object: destroyed with it, found by Tweens::Kill/Complete(object).
  Tween& SetTarget(Object* target);
  Tween& OnStart(std::function<void()> fn);
  Tween& OnUpdate(std::function<void()> fn);
  Tween& OnStepComplete(std::function<void()> fn);  // after each loop
  Tween& OnComplete(std::function<void()> fn);
  Tween& OnKill(std::function<void()> fn);
  // The same notifications as events, for several listeners.
  Event<>& completed();
  Event<>& updated();

  void Play();
  void Pause();
  void TogglePause();
  void Restart();                                  // back to the start, delay included, and playing
  void Goto(float seconds, bool andPlay = false);  // position after the delay, loops included
  void Complete();                                 // jumps to the end: end values applied, completion notified
  void Kill(bool complete = false);

  bool IsActive() const;  // not killed
  bool IsPlaying() const;
  bool IsComplete() const;
  float Duration(bool includeLoops = true) const;  // without the delay; -1 when infinite
  float Elapsed(bool includeLoops = true) const;
  int CompletedLoops() const;
  Object* target() const;

  bool valid() const { return static_cast<bool>(core_); }
  const std::shared_ptr<detail::TweenCore>& core() const { return core_; }
  bool operator==(const Tween& o) const { return core_ == o.core_; }

 protected:
  std::shared_ptr<detail::TweenCore> core_;
};

// Tweens and callbacks placed on one timeline and played as one tween. A tween put in a
// sequence is played by it alone (its own loops count once inside, infinite loops as one).
class Sequence : public Tween {
 public:
  static Sequence Create();

  Sequence& Append(const Tween& t);   // after everything so far
  Sequence& Prepend(const Tween& t);  // before everything, shifting it later
  Sequence& Join(const Tween& t);     // at the start of the latest Append/Insert/Join
  Sequence& Insert(float atSeconds, const Tween& t);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float atSeconds, std::function<void()> fn);

 private:
  using Tween::Tween;
};

}  // namespace kestrova
