#pragma once
// Plays an animator controller on an object: the current state's clip drives bound properties
// each frame, parameters and triggers choose the transitions, and states announce entering
// and leaving. Runs in Update, in game time (or real time with unscaledTime).
//
// Properties are bound by name to setters; BindTransform binds "localPosition",
// "localEulerAngles" and "localScale" of the animator's own transform.

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/animator/animator_controller.h"
#include "platform/objects.h"

namespace kestrova {

class Animator : public Component {
 public:
  float speed = 1;
  bool unscaledTime = false;

  AnimatorController& controller() { return controller_; }
  const AnimatorController& controller() const { return controller_; }
  void SetController(AnimatorController controller);

  void BindFloat(std::string property, std::function<void(float)> setter);
  void BindVector3(std::string property, std::function<void(Vector3)> setter);
  void BindTransform();

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool value);
  void SetFloat(const std::string& name, float value);
  void SetInteger(const std::string& name, int value);
  bool GetBool(const std::string& name) const;
  float GetFloat(const std::string& name) const;
  int GetInteger(const std::string& name) const;
  bool IsTriggerSet(const std::string& name) const;

  // Jumps to a state at once (the current one is left, the new one entered).
  void Play(const std::string& state, float normalizedTime = 0);
  // Blends into a state over `seconds`.
  void CrossFade(const std::string& state, float seconds);

  AnimatorStateInfo GetCurrentStateInfo() const;
  AnimatorStateInfo GetNextStateInfo() const;  // during a transition
  bool IsInTransition() const { return next_.state != nullptr; }

  Event<const std::string&> stateEntered;
  Event<const std::string&> stateExited;
  Event<const std::string&> animationEvent;

  // Advances by `seconds` at once (tests and scrubbing).
  void Advance(float seconds);

  void OnEnable() override { needsReset_ = true; }
  void Update() override;

 private:
  struct Playing {
    const AnimatorState* state = nullptr;
    float time = 0;  // seconds into the state, speed applied
  };
  struct Value {
    AnimatorParameterType type;
    float f = 0;
    int i = 0;
    bool b = false;
  };
  void EnsureStarted();
  void Enter(const AnimatorState* state, float normalizedTime);
  void Finish();
  void Exit(Playing& p);
  AnimatorStateInfo Info(const Playing& p) const;
  float Length(const Playing& p) const;
  const AnimatorTransition* FindTransition(float previousNormalized) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  void Consume(const AnimatorTransition& t);
  void Begin(const AnimatorTransition& t);
  void Apply();
  void FireEvents(const Playing& p, float from, float to);
  Value* Find(const std::string& name, AnimatorParameterType type);
  const Value* Find(const std::string& name, AnimatorParameterType type) const;

  AnimatorController controller_;
  std::unordered_map<std::string, Value> values_;
  std::unordered_set<std::string> reported_;  // unknown parameters already logged
  std::unordered_map<std::string, std::function<void(float)>> floatBindings_;
  std::unordered_map<std::string, std::function<void(Vector3)>> vectorBindings_;
  Playing current_, next_;
  float transitionTime_ = 0, transitionDuration_ = 0;
  bool needsReset_ = true;
};

}  // namespace kestrova
