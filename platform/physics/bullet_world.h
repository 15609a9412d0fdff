#pragma once
// Inside the physics world: the Bullet objects behind colliders and bodies. Only the physics
// and vehicle libraries include this header.

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace kestrova::physics_detail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// Same rotation on both sides: Bullet's maths does not depend on handedness.
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(Vector3 p, Quaternion q) { return btTransform(ToBt(q), ToBt(p)); }

struct Pose {
  Vector3 position;
  Quaternion rotation;
  bool operator==(const Pose&) const = default;
};

// One Bullet collision object: a rigid body with its colliders as a compound, or a single
// static collider, or a single trigger volume (free or carried by a body).
struct BodyRecord {
  enum class Kind { Body, Static, Trigger } kind = Kind::Static;
  Rigidbody* rigidbody = nullptr;    // Body: itself; Trigger: the carrying body, if any
  std::vector<Collider*> colliders;  // Body: compound children by index; else the one collider
  std::vector<ColliderShape> built;  // the descriptions they were built from
  std::vector<Pose> childPoses;      // Body: each child's pose relative to the body's object
  std::vector<int> childLayers;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btTriangleIndexVertexArray>> meshArrays;
  std::vector<std::vector<btScalar>> meshVertices;
  std::vector<std::vector<int>> meshIndices;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody for Kind::Body
  int layer = 0;
  Vector3 comOffset;                        // Body: centre of mass in the object's space (unscaled)
  Pose lastLocal;                           // the transform's local pose as last written or read
  Pose previous, current;                   // physics poses of the object at the last two steps (interpolation)
  Vector3 preVelocity, preAngularVelocity;  // before this step, for collision reports
  bool dirty = true;
  bool inWorld = false;
  std::uint64_t chain = 0;  // Transform::ChainHash of a static or trigger object at its last placing
  bool chainKnown = false;
  std::vector<btActionInterface*> actions;  // vehicles riding on this body
  std::vector<Collider*> pending;           // Body: colliders found for it by the current sync

  static BodyRecord* Of(const Rigidbody& rb) { return rb.record_; }
  btRigidBody* body() const { return kind == Kind::Body ? static_cast<btRigidBody*>(object.get()) : nullptr; }
  Collider* ColliderAt(int childIndex) const;
  void ApplySettings(float step);         // mass, damping, gravity, constraints of the Rigidbody
  void Teleport(const Pose& objectPose);  // moves the Bullet object to the object's pose
  Pose ObjectPose() const;                // the object's pose from the Bullet object
  Transform& transform() const;
};

// Adds the time of its scope to `total` when measuring; reads no clock otherwise.
class ScopedTimer {
 public:
  ScopedTimer(bool measure, double& total) : total_(measure ? &total : nullptr) {
    if (total_) start_ = std::chrono::steady_clock::now();
  }
  ~ScopedTimer() {
    if (total_) *total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  ScopedTimer(const ScopedTimer&) = delete;
  ScopedTimer& operator=(const ScopedTimer&) = delete;

 private:
  double* total_;
  std::chrono::steady_clock::time_point start_;
};

struct PairKey {
  std::uint64_t a, b;
  bool operator==(const PairKey&) const = default;
};

struct TriggerPair {
  PairKey key;
  Ref<Collider> trigger, other;
};

struct ContactPair {
  PairKey key;
  Ref<Collider> a, b;
  Collision forA, forB;
};

}  // namespace kestrova::physics_detail

namespace kestrova {

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::unique_ptr<btOverlapFilterCallback> filter;

  std::vector<Ref<Collider>> colliders;  // registered, in registration order
  std::vector<Ref<Rigidbody>> bodies;
  std::vector<std::unique_ptr<physics_detail::BodyRecord>> records;
  std::vector<physics_detail::TriggerPair> triggerPairs;  // overlapping after the last step
  std::vector<physics_detail::ContactPair> contactPairs;  // touching after the last step
  // Actions (vehicles) run at the start of each step, before gravity and the contact solve,
  // so their impulses are integrated in the step that applies them: the velocity a body
  // reports between steps is the one it moved with, and a car at rest reads zero.
  std::vector<btActionInterface*> stepActions;
  float lastStep = 0.02f;
  // Colliders or bodies joined or left since the last structure sync.
  bool structureDirty = true;
  // Transform::changeCount and friends when Bullet last matched the objects: a query finding
  // them unchanged needs no sync.
  std::uint64_t syncedTransforms = ~0ull, syncedHierarchy = ~0ull, syncedPresence = ~0ull;
  // Passes over every collider and over every object's pose, counted for the tests.
  std::uint64_t structureSyncs = 0, poseSyncs = 0;

  void AddAction(btActionInterface* a);
  void RemoveAction(btActionInterface* a);
  static void BeforeStep(btDynamicsWorld* world, btScalar dt);
  // world_sync.cpp
  void SyncStructure();
  void SyncPoses(float dt);
  void WriteBack();
  void CheckKillDepth(float killDepth);
  void MarkSynced();
  void AddRecord(physics_detail::BodyRecord& r);
  void RemoveRecord(physics_detail::BodyRecord* r);
  void BuildBody(physics_detail::BodyRecord& r);
  void BuildSingle(physics_detail::BodyRecord& r);
  // contact_dispatch.cpp
  void CollectAndDispatch();
};

}  // namespace kestrova
