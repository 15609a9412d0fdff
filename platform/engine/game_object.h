#pragma once
// A named object in a scene with a transform and components.
// Lifecycle overrides in components must be public (the engine detects them at compile time).

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/transform.h"

namespace kestrova {

class Scene;
class Engine;

namespace detail {
enum Phase : unsigned char { kFixedPhase = 1, kUpdatePhase = 2, kLatePhase = 4 };

template <class T>
constexpr unsigned char PhasesOf() {
  unsigned char p = 0;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) p |= kFixedPhase;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) p |= kUpdatePhase;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) p |= kLatePhase;
  return p;
}
}  // namespace detail

class GameObject : public Object {
 public:
  // Creates an object in the scene being built, or else in the active scene.
  static GameObject* Create(std::string name = "GameObject");

  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);
  bool CompareTag(std::string_view t) const { return tag == t; }
  // Its tree is being torn down: children given to it now would outlive it.
  bool beingDestroyed() const { return destroyed_; }

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned), detail::PhasesOf<T>());
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, this object first. Inactive objects are skipped unless asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
      if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Lookups over every live object of the loaded scenes, in creation order.
  static GameObject* Find(std::string_view name);  // active objects only
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
  template <class T>
  static T* FindObjectOfType(bool includeInactive = false) {
    for (GameObject* go : AllObjects())
      if (includeInactive || go->activeInHierarchy_)
        if (T* t = go->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (GameObject* go : AllObjects())
      if (includeInactive || go->activeInHierarchy_)
        for (T* t : go->GetComponents<T>()) out.push_back(t);
    return out;
  }

 private:
  friend class Engine;
  friend class Transform;
  explicit GameObject(std::string name);

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_.children()) child->gameObject().CollectInChildren<T>(out, includeInactive);
  }
  void Attach(std::unique_ptr<Component> component, unsigned char phases);
  static std::vector<GameObject*> AllObjects();
  void UpdateActiveInHierarchy(bool parentActive);

  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
  Scene* scene_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool constructing_ = false;
  bool destroyQueued_ = false;
  bool destroyed_ = false;
  int slot_ = -1;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

// Destroys at the end of the frame (after a delay in game time when given).
void Destroy(GameObject* object, float delaySeconds = 0);
void Destroy(Component* component);
// Destroys now: OnDisable and OnDestroy run before this returns; Refs read null at once.
void DestroyImmediate(GameObject* object);
void DestroyImmediate(Component* component);
// Moves a root object (and its children) to the scene that outlives every scene load.
void DontDestroyOnLoad(GameObject* object);

}  // namespace kestrova
