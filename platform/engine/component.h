#pragma once
// Behaviour attached to a game object. The engine calls the overridden lifecycle functions in
// the order of the frame (see Engine::Tick).

#include <functional>

#include "platform/engine/ref.h"
#include "platform/engine/task.h"

namespace kestrova {

class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // Lifecycle, called by the engine. Awake and OnEnable when the object is created active or
  // first activated; Start once before the first Update or FixedUpdate.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollisionEnter(const Collision& collision) {}

  // Frame tasks run until their first wait now; they end with this object (destroyed or
  // deactivated) or when stopped.
  TaskId StartTask(Task task);
  void StopTask(TaskId id);
  void StopAllTasks();

  // Delayed calls in game time; they end with this component.
  void Invoke(std::function<void()> fn, float delaySeconds);
  void InvokeRepeating(std::function<void()> fn, float firstDelay, float interval);
  void CancelInvoke();
  bool IsInvoking() const;

 private:
  friend class GameObject;
  friend class Engine;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyed_ = false;
  unsigned char phases_ = 0;  // which of FixedUpdate, Update, LateUpdate the class overrides
  int slot_[3] = {-1, -1, -1};
};

}  // namespace kestrova
