#pragma once
// The state machine an animator runs: parameters, states with clips, and transitions with
// conditions and exit times.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/animator/animation_clip.h"

namespace kestrova {

class Animator;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Trigger;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  ConditionMode mode = ConditionMode::If;  // If on a trigger: the trigger is set (and consumed)
  std::string parameter;
  float threshold = 0;
};

struct AnimatorTransition {
  std::string from;  // empty: from any state
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;                // normalized time of the source state
  float duration = 0;                // seconds of blending into the destination
  bool canTransitionToSelf = false;  // for any-state transitions

  AnimatorTransition& When(std::string parameter, ConditionMode mode = ConditionMode::If, float threshold = 0) {
    conditions.push_back({mode, std::move(parameter), threshold});
    return *this;
  }
  AnimatorTransition& ExitTime(float normalized) {
    hasExitTime = true, exitTime = normalized;
    return *this;
  }
  AnimatorTransition& Duration(float seconds) {
    duration = seconds;
    return *this;
  }
};

struct AnimatorStateInfo {
  std::string name;
  float normalizedTime = 0;  // loops counted in the whole part
  float length = 0;          // seconds
  bool loop = false;
  bool IsName(const std::string& n) const { return name == n; }
};

// Code run as an animator enters, plays and leaves a state.
class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state) {}
  virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state) {}
  virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state) {}
};

struct AnimatorState {
  std::string name;
  AnimationClipPtr clip;  // may be null: the state only waits
  float speed = 1;
  std::vector<std::shared_ptr<StateMachineBehaviour>> behaviours;

  template <class T, class... A>
  T& AddBehaviour(A&&... args) {
    auto b = std::make_shared<T>(std::forward<A>(args)...);
    behaviours.push_back(b);
    return *b;
  }
};

class AnimatorController {
 public:
  AnimatorParameter& AddParameter(std::string name, AnimatorParameterType type);
  // The first state added is the default one unless another is named.
  AnimatorState& AddState(std::string name, AnimationClipPtr clip = nullptr);
  AnimatorTransition& AddTransition(std::string from, std::string to);
  AnimatorTransition& AddAnyStateTransition(std::string to);
  void SetDefaultState(std::string name) { defaultState_ = std::move(name); }

  const AnimatorState* FindState(const std::string& name) const;
  AnimatorState* FindState(const std::string& name);
  const AnimatorParameter* FindParameter(const std::string& name) const;
  const std::string& defaultState() const;
  const std::deque<AnimatorParameter>& parameters() const { return parameters_; }
  const std::vector<std::unique_ptr<AnimatorState>>& states() const { return states_; }
  const std::deque<AnimatorTransition>& transitions() const { return transitions_; }

 private:
  std::deque<AnimatorParameter> parameters_;
  std::vector<std::unique_ptr<AnimatorState>> states_;
  std::deque<AnimatorTransition> transitions_;
  std::string defaultState_;
};

}  // namespace kestrova
