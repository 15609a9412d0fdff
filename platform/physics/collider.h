#pragma once
// Collision shapes on game objects. A collider under a Rigidbody (on its object or a child)
// becomes part of that body; one without a Rigidbody above it is static. A trigger reports
// overlaps (OnTriggerEnter/Stay/Exit) and does not collide. Fields may be changed at any time:
// the physics world picks the change up at its next step. Queries see colliders added, removed
// and moved since; a field change alone (nothing moved) waits for that step.

#include <memory>

#include "platform/mesh.h"
#include "platform/objects.h"
#include "platform/physics/collider_shape.h"
#include "platform/physics/physic_material.h"

namespace kestrova {

class Rigidbody;
namespace physics_detail {
struct BodyRecord;
struct ColliderShape;
}  // namespace physics_detail

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger = false;
  std::shared_ptr<PhysicMaterial> material;  // none: friction 0.6, bounciness 0

  // The body this collider belongs to, or null for a static collider. Kept until a parent
  // changes anywhere or a body starts or stops counting.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the collider as last built (zero before the first step).
  Bounds bounds() const;
  // The point on the collider nearest to `p` (p itself when inside).
  Vector3 ClosestPoint(Vector3 p) const;

  void OnEnable() override;
  void OnDisable() override;

  // Shape description in the collider's local space (centre offset applied), for the world.
  virtual physics_detail::ColliderShape Describe() const = 0;

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::BodyRecord;
  physics_detail::BodyRecord* record_ = nullptr;  // the Bullet object it is part of
  int childIndex_ = -1;                           // its child in that object's compound
  mutable Rigidbody* attached_ = nullptr;
  mutable bool attachedKnown_ = false;
  mutable std::uint64_t attachedHierarchy_ = 0, attachedPresence_ = 0;  // the counters it was found at
};

class BoxCollider : public Collider {
 public:
  Vector3 center;
  Vector3 size{1, 1, 1};
  physics_detail::ColliderShape Describe() const override;
};

class SphereCollider : public Collider {
 public:
  Vector3 center;
  float radius = 0.5f;
  physics_detail::ColliderShape Describe() const override;
};

// Axis 0 = x, 1 = y, 2 = z; height includes both caps.
class CapsuleCollider : public Collider {
 public:
  Vector3 center;
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  physics_detail::ColliderShape Describe() const override;
};

// A static triangle mesh (road, walls). Under a Rigidbody it is used as a convex hull of its
// vertices, since moving concave meshes are not supported.
class MeshCollider : public Collider {
 public:
  MeshPtr sharedMesh;
  physics_detail::ColliderShape Describe() const override;
};

}  // namespace kestrova
