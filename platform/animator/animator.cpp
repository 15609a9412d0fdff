/*
 * Runs a state machine over keyframed clips and writes the resulting curve values through setters
 * bound by property name. Update turns frame time into a call of Advance, which moves the clocks,
 * fires clip events, carries on a running blend or looks for a transition, then applies the pose
 * and informs the state behaviours. Parameter values are created from the controller's defaults
 * when first set. Behaviours, listeners and event callbacks may destroy the animator, which is why
 * a Ref named self is checked after such calls.
 */
#include "platform/animator/animator.h"

#include <cmath>

#include "platform/log.h"
#include "platform/scheduling.h"

namespace kestrova {

// The new controller starts at the next parameter setter, Play, CrossFade or Advance, through
// EnsureStarted. Parameter values set earlier are cleared then; property bindings stay.
void Animator::SetController(AnimatorController controller) {
  controller_ = std::move(controller);
  needsReset_ = true;
}

void Animator::BindFloat(std::string property, std::function<void(float)> setter) {
  floatBindings_[std::move(property)] = std::move(setter);
}

void Animator::BindVector3(std::string property, std::function<void(Vector3)> setter) {
  vectorBindings_[std::move(property)] = std::move(setter);
}

void Animator::BindTransform() {
  Transform* t = &transform();
  BindVector3("localPosition", [t](Vector3 v) { t->SetLocalPosition(v); });
  BindVector3("localEulerAngles", [t](Vector3 v) { t->SetLocalEulerAngles(v); });
  BindVector3("localScale", [t](Vector3 v) { t->SetLocalScale(v); });
}

// Gives the stored value to write to, creating it from the controller's default on first use. A
// name of another kind gives null, which the setters ignore.
Animator::Value* Animator::Find(const std::string& name, AnimatorParameterType type) {
  if (auto it = values_.find(name); it != values_.end()) return it->second.type == type ? &it->second : nullptr;
  const AnimatorParameter* p = controller_.FindParameter(name);
  if (!p || p->type != type) {
    // Once per name: a script that sets it every frame would bury the log otherwise.
    if (reported_.insert(name).second)
      Log::Warning("Animator on " + gameObject().name + " has no parameter \"" + name + "\" of that kind");
    return nullptr;
  }
  Value v{type, p->defaultFloat, p->defaultInt, p->defaultBool};
  return &values_.emplace(name, v).first->second;
}

const Animator::Value* Animator::Find(const std::string& name, AnimatorParameterType type) const {
  if (auto it = values_.find(name); it != values_.end()) return it->second.type == type ? &it->second : nullptr;
  return nullptr;
}

// The trigger stays set until a transition that tests it is taken, ResetTrigger clears it or the
// animator starts over.
void Animator::SetTrigger(const std::string& name) {
  EnsureStarted();
  if (Value* v = Find(name, AnimatorParameterType::Trigger)) v->b = true;
}
void Animator::ResetTrigger(const std::string& name) {
  EnsureStarted();
  if (Value* v = Find(name, AnimatorParameterType::Trigger)) v->b = false;
}
void Animator::SetBool(const std::string& name, bool value) {
  EnsureStarted();
  if (Value* v = Find(name, AnimatorParameterType::Bool)) v->b = value;
}
void Animator::SetFloat(const std::string& name, float value) {
  EnsureStarted();
  if (Value* v = Find(name, AnimatorParameterType::Float)) v->f = value;
}
void Animator::SetInteger(const std::string& name, int value) {
  EnsureStarted();
  if (Value* v = Find(name, AnimatorParameterType::Int)) v->i = value;
}

// The getters create nothing: a parameter that was not set yet reads as the controller's default,
// and an unknown one as false or 0.
bool Animator::GetBool(const std::string& name) const {
  const Value* v = Find(name, AnimatorParameterType::Bool);
  const AnimatorParameter* p = controller_.FindParameter(name);
  return v ? v->b : (p ? p->defaultBool : false);
}
float Animator::GetFloat(const std::string& name) const {
  const Value* v = Find(name, AnimatorParameterType::Float);
  const AnimatorParameter* p = controller_.FindParameter(name);
  return v ? v->f : (p ? p->defaultFloat : 0.0f);
}
int Animator::GetInteger(const std::string& name) const {
  const Value* v = Find(name, AnimatorParameterType::Int);
  const AnimatorParameter* p = controller_.FindParameter(name);
  return v ? v->i : (p ? p->defaultInt : 0);
}
bool Animator::IsTriggerSet(const std::string& name) const {
  const Value* v = Find(name, AnimatorParameterType::Trigger);
  return v && v->b;
}

void Animator::EnsureStarted() {
  if (!needsReset_) return;
  // Cleared first, because the callbacks run by Enter may set parameters, which comes back into
  // EnsureStarted.
  needsReset_ = false;
  // Enabling starts over: default parameter values, the default state from its beginning.
  values_.clear();
  current_ = {};
  next_ = {};
  if (const AnimatorState* s = controller_.FindState(controller_.defaultState())) Enter(s, 0);
}

float Animator::Length(const Playing& p) const {
  // A state without a clip waits one second per loop, which gives exit times a meaning.
  if (!p.state || !p.state->clip) return 1;
  // The small minimum keeps Info's division and Apply's fmod away from a zero length.
  return std::max(p.state->clip->length(), 1e-4f);
}

AnimatorStateInfo Animator::Info(const Playing& p) const {
  AnimatorStateInfo i;
  if (!p.state) return i;
  i.name = p.state->name;
  i.length = Length(p);
  i.normalizedTime = p.time / i.length;
  i.loop = p.state->clip && p.state->clip->loop;
  return i;
}

AnimatorStateInfo Animator::GetCurrentStateInfo() const { return Info(current_); }
AnimatorStateInfo Animator::GetNextStateInfo() const { return Info(next_); }

// Makes the state current before telling anyone, so callbacks already see it. The start is a
// fraction of the length: 0.5 of a 2 s clip starts at 1 s. Leaving the previous state is the
// caller's job, through Exit.
void Animator::Enter(const AnimatorState* state, float normalizedTime) {
  current_ = {state, normalizedTime * Length({state, 0})};
  AnimatorStateInfo info = Info(current_);
  Ref<Animator> self(this);
  for (const auto& b : state->behaviours) {
    b->OnStateEnter(*this, info);
    if (!self) return;
  }
  stateEntered.Invoke(info.name);
}

void Animator::Exit(Playing& p) {
  if (!p.state) return;
  // Info and behaviours are copied before the first call, since a callback may switch states and
  // overwrite p.
  AnimatorStateInfo info = Info(p);
  auto behaviours = p.state->behaviours;
  Ref<Animator> self(this);
  for (const auto& b : behaviours) {
    b->OnStateExit(*this, info);
    if (!self) return;
  }
  stateExited.Invoke(info.name);
}

// All conditions must hold, so an empty list counts as true. An unknown parameter, or a mode that
// does not fit the parameter's kind, makes the transition fail.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const AnimatorParameter* p = controller_.FindParameter(c.parameter);
    if (!p) return false;
    bool holds = false;
    switch (p->type) {
      case AnimatorParameterType::Trigger:
      case AnimatorParameterType::Bool: {
        bool b = p->type == AnimatorParameterType::Trigger ? IsTriggerSet(c.parameter) : GetBool(c.parameter);
        holds = c.mode == ConditionMode::If ? b : c.mode == ConditionMode::IfNot ? !b : false;
        break;
      }
      case AnimatorParameterType::Float: {
        float f = GetFloat(c.parameter);
        holds = c.mode == ConditionMode::Greater ? f > c.threshold
                : c.mode == ConditionMode::Less  ? f < c.threshold
                                                 : false;
        break;
      }
      case AnimatorParameterType::Int: {
        int i = GetInteger(c.parameter);
        // Thresholds are stored as floats; rounding makes 1.9999 compare as 2.
        int th = static_cast<int>(std::lround(c.threshold));
        switch (c.mode) {
          case ConditionMode::Greater: holds = i > th; break;
          case ConditionMode::Less: holds = i < th; break;
          case ConditionMode::Equals: holds = i == th; break;
          case ConditionMode::NotEqual: holds = i != th; break;
          default: holds = false;
        }
        break;
      }
    }
    if (!holds) return false;
  }
  return true;
}

// Returns the first transition that may start now, or null. previousNormalized is the current
// state's normalized time before this step, needed to notice a looping clip passing its exit time.
const AnimatorTransition* Animator::FindTransition(float previousNormalized) const {
  const AnimatorState* cur = current_.state;
  float now = Info(current_).normalizedTime;
  bool loop = cur && cur->clip && cur->clip->loop;
  auto exitReached = [&](const AnimatorTransition& t) {
    if (!t.hasExitTime) return true;
    if (!loop) return now >= t.exitTime;
    // Looping states pass the exit time once per loop.
    double k = std::floor(double(now) - t.exitTime);
    return k >= 0 && k + t.exitTime > previousNormalized;
  };
  // Transitions from any state are looked at first, then the current state's, in order.
  for (int pass = 0; pass < 2; ++pass)
    for (const AnimatorTransition& t : controller_.transitions()) {
      bool any = t.from.empty();
      if (any != (pass == 0)) continue;
      if (!any && (!cur || t.from != cur->name)) continue;
      // Without this, a transition from any state whose condition stays true would restart its own
      // target again and again.
      if (any && cur && t.to == cur->name && !t.canTransitionToSelf) continue;
      // With neither an exit time nor a condition, nothing would ever hold such a transition back,
      // so it is ignored.
      if (!t.hasExitTime && t.conditions.empty()) continue;
      if (exitReached(t) && ConditionsHold(t)) return &t;
    }
  return nullptr;
}

// Clears only the triggers this transition tests; other triggers stay set for later transitions.
void Animator::Consume(const AnimatorTransition& t) {
  for (const AnimatorCondition& c : t.conditions)
    if (auto it = values_.find(c.parameter); it != values_.end() && it->second.type == AnimatorParameterType::Trigger)
      it->second.b = false;
}

// With no duration the old state exits before the new one enters. With a duration the new state
// enters at once, and the old one exits only when Finish ends the blend.
void Animator::Begin(const AnimatorTransition& t) {
  const AnimatorState* to = controller_.FindState(t.to);
  if (!to) {
    Log::Error("Animator on " + gameObject().name + " has no state \"" + t.to + "\"");
    return;
  }
  if (t.duration <= 0) {
    Ref<Animator> self(this);
    Exit(current_);
    if (!self) return;
    Enter(to, 0);
    return;
  }
  // current_ stays in place during the blend, so both states advance and both contribute to the
  // pose.
  next_ = {to, 0};
  transitionTime_ = 0;
  transitionDuration_ = t.duration;
  AnimatorStateInfo info = Info(next_);
  Ref<Animator> self(this);
  for (const auto& b : to->behaviours) {
    b->OnStateEnter(*this, info);
    if (!self) return;
  }
  stateEntered.Invoke(info.name);
}

// Moves the incoming state up before raising the exit, so callbacks see it as current. It keeps
// the time it gathered while blending and is not entered again, as Begin already announced it.
void Animator::Finish() {
  Playing leaving = current_;
  current_ = next_;
  next_ = {};
  Exit(leaving);
}

void Animator::FireEvents(const Playing& p, float from, float to) {
  if (!p.state || !p.state->clip || to <= from) return;
  const AnimationClip& clip = *p.state->clip;
  if (clip.events().empty()) return;
  float len = Length(p);
  bool loop = clip.loop;
  // Copied, along with length and loop flag, because a callback may change the state p refers to.
  auto events = clip.events();
  Ref<Animator> self(this);
  // A long step can span several loops: from 1.9 to 4.1 in a 2 s clip visits loops 0 to 2, and an
  // event at 0.5 fires once, at 2.5.
  int firstLoop = loop ? static_cast<int>(std::floor(from / len)) : 0;
  int lastLoop = loop ? static_cast<int>(std::floor(to / len)) : 0;
  for (int k = firstLoop; k <= lastLoop; ++k)
    for (const AnimationEvent& e : events) {
      float at = e.time + k * len;
      // The start is excluded and the end included, so an event exactly on a step's edge fires in
      // one step only. The extra case lets an event at time 0 fire on the first step.
      bool inside = (from < at || (from == 0 && at == 0)) && at <= to;
      if (!inside) continue;
      if (e.callback) e.callback();
      if (!self) return;
      animationEvent.Invoke(e.name);
      if (!self) return;
    }
}

void Animator::Apply() {
  auto clipTime = [this](const Playing& p) {
    float len = Length(p);
    bool loop = p.state->clip->loop;
    // At 5 s, a looping 2 s clip is read at 1 s, while one that does not loop holds its end.
    return loop ? std::fmod(p.time, len) : std::min(p.time, len);
  };
  std::unordered_map<std::string, float> floats;
  std::unordered_map<std::string, Vector3> vectors;
  // Runs from 0 to 1 over the blend: 0.1 s into a 0.4 s blend gives 0.25.
  float w = next_.state && transitionDuration_ > 0 ? Mathf::Clamp01(transitionTime_ / transitionDuration_) : 0;
  auto gather = [&](const Playing& p, float weight, bool blend) {
    if (!p.state || !p.state->clip) return;
    float t = clipTime(p);
    for (const auto& c : p.state->clip->floatCurves()) {
      float v = c.curve.Evaluate(t);
      auto [it, fresh] = floats.emplace(c.property, v);
      // Only properties found in both clips are mixed. One that a single clip has is written at
      // its full value, whatever the weight.
      if (!fresh && blend) it->second = Mathf::LerpUnclamped(it->second, v, weight);
    }
    for (const auto& c : p.state->clip->vectorCurves()) {
      Vector3 v = c.Evaluate(t);
      auto [it, fresh] = vectors.emplace(c.property, v);
      if (!fresh && blend) it->second = Vector3::LerpUnclamped(it->second, v, weight);
    }
  };
  gather(current_, 1, false);
  gather(next_, w, true);
  // Values are gathered first and written once, so setters see the final blend; properties without
  // a binding are skipped.
  for (const auto& [name, v] : floats)
    if (auto it = floatBindings_.find(name); it != floatBindings_.end() && it->second) it->second(v);
  for (const auto& [name, v] : vectors)
    if (auto it = vectorBindings_.find(name); it != vectorBindings_.end() && it->second) it->second(v);
}

void Animator::Advance(float seconds) {
  EnsureStarted();
  if (!current_.state) return;
  Ref<Animator> self(this);
  // Taken before the clock moves, for FindTransition's exit time test.
  float before = Info(current_).normalizedTime;
  float from = current_.time;
  current_.time += seconds * current_.state->speed;
  FireEvents(current_, from, current_.time);
  if (!self || !current_.state) return;
  if (next_.state) {
    float nfrom = next_.time;
    next_.time += seconds * next_.state->speed;
    FireEvents(next_, nfrom, next_.time);
    if (!self) return;
    // The blend runs on the animator's time, not on the speeds of the two states. No transition is
    // looked for until it is over.
    transitionTime_ += seconds;
    if (transitionTime_ >= transitionDuration_) Finish();
  } else if (const AnimatorTransition* t = FindTransition(before)) {
    // Copied, because callbacks run by Begin may replace the controller that owns the original.
    AnimatorTransition chosen = *t;
    // Consumed before Begin, so a trigger set again by an enter or exit callback is kept for a
    // later transition.
    Consume(chosen);
    Begin(chosen);
  }
  if (!self || !current_.state) return;
  Apply();
  for (const Playing* p : {&current_, &next_}) {
    if (!p->state) continue;
    AnimatorStateInfo info = Info(*p);
    // Held as a copy so that the loop survives a behaviour changing the state.
    auto behaviours = p->state->behaviours;
    for (const auto& b : behaviours) {
      b->OnStateUpdate(*this, info);
      if (!self) return;
    }
  }
}

void Animator::Update() {
  // Unscaled time keeps the animator going while scaled time stands still.
  float dt = unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  Advance(dt * speed);
}

void Animator::Play(const std::string& state, float normalizedTime) {
  EnsureStarted();
  const AnimatorState* to = controller_.FindState(state);
  if (!to) {
    Log::Warning("Animator on " + gameObject().name + " has no state \"" + state + "\"");
    return;
  }
  Ref<Animator> self(this);
  // Ends a running blend first, so the outgoing state gets its exit; the incoming one, now
  // current, then exits below.
  if (next_.state) Finish();
  if (!self) return;
  Exit(current_);
  if (!self) return;
  Enter(to, normalizedTime);
  // Writes the pose at once instead of leaving the old one visible until the next Update.
  if (self && current_.state) Apply();
}

// Builds a transition without conditions and starts it directly. A running blend is ended first,
// and a duration of 0 or less switches at once.
void Animator::CrossFade(const std::string& state, float seconds) {
  EnsureStarted();
  AnimatorTransition t;
  t.to = state;
  t.duration = seconds;
  if (next_.state) Finish();
  Begin(t);
}

}  // namespace kestrova
