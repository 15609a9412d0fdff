/*
 * Describes colliders for the physics world and answers geometric questions about them. Enabling
 * and disabling registers and unregisters a collider with the current world, if there is one.
 * Describe reports the fields as they are now, while bounds reads the Bullet object last built, so
 * the two can differ after a field change. ClosestPoint relies on the first for boxes and spheres
 * and on the second for other shapes.
 */
#include "platform/physics/collider.h"

#include <algorithm>

#include "platform/physics/bullet_world.h"

namespace kestrova {

using physics_detail::ColliderShape;

Collider::~Collider() = default;

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Register(this);
}

void Collider::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Unregister(this);
}

Rigidbody* Collider::attachedRigidbody() const {
  const std::uint64_t hierarchy = Transform::hierarchyChangeCount(), presence = Rigidbody::presenceChangeCount();
  // The cached answer, null included, holds while both global counters are unchanged; either one
  // moving forces a new walk.
  if (attachedKnown_ && attachedHierarchy_ == hierarchy && attachedPresence_ == presence) return attached_;
  attached_ = nullptr;
  // Starts at the collider's own object and climbs, so the nearest active body wins and a disabled
  // one is passed over in favour of a body higher up.
  for (const Transform* t = &transform(); t && !attached_; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->isActiveAndEnabled()) {
        attached_ = rb;
        break;
      }
  attachedKnown_ = true;
  attachedHierarchy_ = hierarchy;
  attachedPresence_ = presence;
  return attached_;
}

Bounds Collider::bounds() const {
  if (!record_ || !record_->object) return {};
  btVector3 lo, hi;
  const btCollisionObject& o = *record_->object;
  if (record_->compound && childIndex_ >= 0 && childIndex_ < record_->compound->getNumChildShapes()) {
    // A compound child's pose is relative to the body, so it is combined with the body's world
    // transform first.
    btTransform t = o.getWorldTransform() * record_->compound->getChildTransform(childIndex_);
    record_->compound->getChildShape(childIndex_)->getAabb(t, lo, hi);
  } else {
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
  }
  return Bounds::FromMinMax(physics_detail::FromBt(lo), physics_detail::FromBt(hi));
}

Vector3 Collider::ClosestPoint(Vector3 p) const {
  const ColliderShape s = Describe();
  const Transform& t = transform();
  const Vector3 scale = t.lossyScale();
  // Undoes position, rotation, scale and centre in that order. Unrotated at x = 10 with scale 2
  // and centre 0.5, p.x = 14 becomes 4 / 2 - 0.5 = 1.5; a box of size 1 clamps that to 0.5, and
  // TransformPoint returns 12.
  const Vector3 local =
      Vector3::Scale(t.InverseTransformDirection(p - t.position()), {1 / scale.x, 1 / scale.y, 1 / scale.z}) - s.center;
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      const Vector3 h = s.size * 0.5f;
      const Vector3 c{Mathf::Clamp(local.x, -h.x, h.x), Mathf::Clamp(local.y, -h.y, h.y),
                      Mathf::Clamp(local.z, -h.z, h.z)};
      return t.TransformPoint(c + s.center);
    }
    case ColliderShape::Kind::Sphere: {
      if (local.magnitude() <= s.radius) return p;
      return t.TransformPoint(s.center + local.normalized() * s.radius);
    }
    // Capsules and meshes answer with the nearest point of their world-space box, not of their
    // surface.
    default: {
      const Bounds b = bounds();
      return Vector3::Max(b.min(), Vector3::Min(b.max(), p));
    }
  }
}

ColliderShape BoxCollider::Describe() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center;
  s.size = size;
  return s;
}

ColliderShape SphereCollider::Describe() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

ColliderShape CapsuleCollider::Describe() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  // Keeps the axis within 0 to 2: -1 becomes 0 and 7 becomes 2.
  s.direction = std::clamp(direction, 0, 2);
  return s;
}

ColliderShape MeshCollider::Describe() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Mesh;
  s.mesh = sharedMesh;
  return s;
}

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

}  // namespace kestrova
