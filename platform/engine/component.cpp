/*
 * Passes a component's requests to the current engine and its scheduler, naming the component as
 * owner so its tasks and delayed calls can be stopped with it. These calls need a live engine, and
 * the component must already be attached, as gameObject_ starts out null.
 */
#include "platform/engine/component.h"

#include "platform/engine/engine.h"
#include "platform/engine/scheduler.h"

namespace kestrova {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::SetEnabled(bool value) { Engine::Current().EnableComponent(this, value); }

// The component's own flag is not enough: an inactive ancestor makes this false too.
bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && gameObject_->activeInHierarchy(); }

TaskId Component::StartTask(Task task) {
  if (destroyed_ || !gameObject_->activeInHierarchy()) return 0;  // as a task on an inactive object could never run
  return Engine::Current().scheduler().Start(std::move(task), this);
}

void Component::StopTask(TaskId id) { Engine::Current().scheduler().Stop(id); }
void Component::StopAllTasks() { Engine::Current().scheduler().StopAllOf(this); }

void Component::Invoke(std::function<void()> fn, float delaySeconds) {
  // The negative interval marks a call that does not repeat; InvokeRepeating passes a real one.
  Engine::Current().scheduler().Invoke(this, std::move(fn), delaySeconds, -1.0f);
}

void Component::InvokeRepeating(std::function<void()> fn, float firstDelay, float interval) {
  Engine::Current().scheduler().Invoke(this, std::move(fn), firstDelay, interval);
}

void Component::CancelInvoke() { Engine::Current().scheduler().CancelInvokes(this); }
bool Component::IsInvoking() const { return Engine::Current().scheduler().IsInvoking(this); }

}  // namespace kestrova
