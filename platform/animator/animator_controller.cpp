/*
 * Builds the parameter, state and transition tables and looks names up by linear search. Adding a
 * known parameter or state updates that entry, while transitions are always appended, so several
 * may join the same two states. References handed out survive later additions, since neither deque
 * growth nor separately allocated states move.
 */
#include "platform/animator/animator_controller.h"

namespace kestrova {

AnimatorParameter& AnimatorController::AddParameter(std::string name, AnimatorParameterType type) {
  for (auto& p : parameters_)
    if (p.name == name) {
      // Defaults set earlier are kept.
      p.type = type;
      return p;
    }
  parameters_.push_back({std::move(name), type});
  return parameters_.back();
}

AnimatorState& AnimatorController::AddState(std::string name, AnimationClipPtr clip) {
  if (AnimatorState* s = FindState(name)) {
    // Speed and behaviours already on the state are kept.
    s->clip = std::move(clip);
    return *s;
  }
  auto s = std::make_unique<AnimatorState>();
  s->name = std::move(name);
  s->clip = std::move(clip);
  states_.push_back(std::move(s));
  return *states_.back();
}

AnimatorTransition& AnimatorController::AddTransition(std::string from, std::string to) {
  transitions_.push_back({});
  AnimatorTransition& t = transitions_.back();
  t.from = std::move(from);
  t.to = std::move(to);
  return t;
}

AnimatorTransition& AnimatorController::AddAnyStateTransition(std::string to) {
  return AddTransition("", std::move(to));
}

const AnimatorState* AnimatorController::FindState(const std::string& name) const {
  for (const auto& s : states_)
    if (s->name == name) return s.get();
  return nullptr;
}

AnimatorState* AnimatorController::FindState(const std::string& name) {
  for (auto& s : states_)
    if (s->name == name) return s.get();
  return nullptr;
}

const AnimatorParameter* AnimatorController::FindParameter(const std::string& name) const {
  for (const auto& p : parameters_)
    if (p.name == name) return &p;
  return nullptr;
}

const std::string& AnimatorController::defaultState() const {
  static const std::string none;
  // An explicit name is returned even if no state has it, so FindState can still give null.
  if (!defaultState_.empty()) return defaultState_;
  return states_.empty() ? none : states_.front()->name;
}

}  // namespace kestrova
