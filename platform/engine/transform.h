#pragma once
// Position, rotation and scale of a game object, relative to its parent.

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace kestrova {

class GameObject;
class Scene;

enum class Space { World, Self };

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  // Hierarchy. A child follows its parent's scene and active state.
  Transform* parent() const { return parent_; }
  Transform& root();
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // A direct child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  // Depth-first search of the whole subtree by name.
  Transform* FindDeep(std::string_view name) const;
  bool IsChildOf(const Transform& other) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  void DetachChildren();

  // Local values.
  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Changed();
  }
  void SetLocalRotation(Quaternion r) {
    localRotation_ = r.normalized();
    Changed();
  }
  void SetLocalScale(Vector3 s) {
    localScale_ = s;
    Changed();
  }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

  // World values.
  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion r);
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(Vector3 p, Quaternion r);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(rotation()) * world; }
  Vector3 TransformVector(Vector3 local) const;

  void Translate(Vector3 delta, Space relativeTo = Space::Self);
  void Rotate(Vector3 eulers, Space relativeTo = Space::Self);
  void RotateAround(Vector3 point, Vector3 axis, float degrees);
  void LookAt(Vector3 target, Vector3 worldUp = Vector3::up());
  void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

  // Counters of changes to any transform (pose, scale or parent) and to any parent alone, so
  // that caches of world poses and of the hierarchy (the physics world's) can tell when they
  // are still current. They only ever grow.
  static std::uint64_t changeCount() { return changes_.load(std::memory_order_relaxed); }
  static std::uint64_t hierarchyChangeCount() { return hierarchyChanges_.load(std::memory_order_relaxed); }
  // Grows with every change to this transform's local values or parent.
  std::uint64_t version() const { return version_; }
  // A hash of a transform, its parents and their versions: it changes whenever the transform's
  // world pose may have changed. Built from the root down, one link per transform, so that a
  // walk over many transforms can keep the hashes of shared parents.
  static constexpr std::uint64_t kChainRoot = 1469598103934665603ull;
  static std::uint64_t ChainLink(std::uint64_t parentChain, const Transform& t) {
    return (parentChain ^ (reinterpret_cast<std::uintptr_t>(&t) + t.version() * 0x9E3779B97F4A7C15ull)) *
           1099511628211ull;
  }
  static std::uint64_t ChainHash(const Transform* t) { return t ? ChainLink(ChainHash(t->parent()), *t) : kChainRoot; }

 private:
  friend class GameObject;
  friend class SceneManager;
  friend class Engine;
  void RemoveChild(Transform* child);
  void SetSceneOfTree(Scene* scene);
  void Changed() {
    ++version_;
    changes_.fetch_add(1, std::memory_order_relaxed);
  }

  static inline std::atomic<std::uint64_t> changes_{0};
  static inline std::atomic<std::uint64_t> hierarchyChanges_{0};

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_{1, 1, 1};
  std::uint64_t version_ = 0;
};

}  // namespace kestrova
