// Keeping Bullet in step with the objects: building shapes from colliders, following moved
// transforms, and writing simulated bodies back.
#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/layer_mask.h"

namespace kestrova {

using namespace physics_detail;

namespace physics_detail {

// Children of the compound are numbered like the colliders array, which BuildBody keeps in step. A
// body with no colliders holds a placeholder sphere as child 0, and that index gives nullptr here.
// Static and trigger records have a single collider, so the index is ignored for them.
Collider* BodyRecord::ColliderAt(int childIndex) const {
  if (kind != Kind::Body) return colliders.empty() ? nullptr : colliders[0];
  return childIndex >= 0 && childIndex < static_cast<int>(colliders.size()) ? colliders[childIndex] : nullptr;
}

Transform& BodyRecord::transform() const {
  return kind == Kind::Body ? rigidbody->transform() : colliders[0]->transform();
}

// Bullet's origin sits at the centre of mass, or at the shape's centre for a single collider, so
// the rotated offset is taken off again. With comOffset (0,1,0), no rotation and a Bullet origin
// at (0,5,0), the object is at (0,4,0).
Pose BodyRecord::ObjectPose() const {
  const btTransform& w = object->getWorldTransform();
  const Quaternion rot = FromBt(w.getRotation());
  return {FromBt(w.getOrigin()) - rot * comOffset, rot};
}

// Moves only the Bullet side; the transform is expected to be at p already. Both interpolation
// ends are set to p so that drawing doesn't sweep across the jump, and lastLocal is taken afresh
// so that SyncPoses doesn't see the same move a second time.
void BodyRecord::Teleport(const Pose& p) {
  const btTransform t = ToBt(p.position + p.rotation * comOffset, p.rotation);
  object->setWorldTransform(t);
  object->setInterpolationWorldTransform(t);
  if (btRigidBody* b = body()) {
    b->setCenterOfMassTransform(t);
    b->activate();
  }
  previous = current = p;
  const Transform& tr = transform();
  lastLocal = {tr.localPosition(), tr.localRotation()};
}

}  // namespace physics_detail

namespace {

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxComponent(Vector3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// The world scale becomes part of the description, so a plain comparison in SyncStructure also
// notices a rescaled object and rebuilds its shape.
ColliderShape DescribeScaled(const Collider& c) {
  ColliderShape s = c.Describe();
  s.scale = c.transform().lossyScale();
  return s;
}

// A weight for the centre of mass, not an exact volume. A capsule counts as a sphere of its
// radius, whatever its height: radius 0.5 at scale 1 gives about 0.52. A mesh counts as its
// bounding box, and a missing mesh weighs nothing.
float Volume(const ColliderShape& s) {
  const Vector3 sc = Abs(s.scale);
  switch (s.kind) {
    case ColliderShape::Kind::Box: return std::fabs(s.size.x * s.size.y * s.size.z) * sc.x * sc.y * sc.z;
    case ColliderShape::Kind::Sphere:
    case ColliderShape::Kind::Capsule: return 4.18879f * std::pow(s.radius * MaxComponent(sc), 3.0f);
    case ColliderShape::Kind::Mesh:
      if (s.mesh) {
        const Vector3 e = Vector3::Scale(s.mesh->bounds().size(), sc);
        return std::fabs(e.x * e.y * e.z);
      }
  }
  return 0;
}

// A Bullet shape centred on the collider's centre. Meshes on a moving body become convex hulls.
std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s, bool moving, BodyRecord& r) {
  const Vector3 sc = Abs(s.scale);
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      // Bullet takes half extents. The floor of 1e-3 keeps flat boxes from having no thickness:
      // size (2,1,0) at scale (1,3,1) becomes (1, 1.5, 0.001).
      const Vector3 h = Vector3::Scale(Abs(s.size), sc) * 0.5f;
      return std::make_unique<btBoxShape>(btVector3(std::max(h.x, 1e-3f), std::max(h.y, 1e-3f), std::max(h.z, 1e-3f)));
    }
    case ColliderShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(std::max(std::fabs(s.radius) * MaxComponent(sc), 1e-3f));
    case ColliderShape::Kind::Capsule: {
      const float radius = std::max(std::fabs(s.radius) * MaxComponent(sc), 1e-3f);
      // The collider's height runs from tip to tip, while Bullet wants only the cylinder between
      // the cap centres. Height 2 with radius 0.5 gives 1; height 0.8 with the same radius would
      // be negative and becomes 0, which leaves a sphere.
      const float length = std::max(std::fabs(s.height) * sc[s.direction] - 2 * radius, 0.0f);
      if (s.direction == 0) return std::make_unique<btCapsuleShapeX>(radius, length);
      if (s.direction == 2) return std::make_unique<btCapsuleShapeZ>(radius, length);
      return std::make_unique<btCapsuleShape>(radius, length);
    }
    case ColliderShape::Kind::Mesh: {
      if (!s.mesh || !s.mesh->IsValid() || s.mesh->triangleCount() == 0) return nullptr;
      const Mesh& m = *s.mesh;
      if (moving) {
        auto hull = std::make_unique<btConvexHullShape>();
        // Vertices take the signed scale, so a mirrored object gets a mirrored hull. Passing false
        // puts off the bounds update, which then runs once after the loop instead of once per
        // point.
        for (const Vector3& v : m.vertices) hull->addPoint(ToBt(Vector3::Scale(v, s.scale)), false);
        hull->recalcLocalAabb();
        return hull;
      }
      // Bullet's triangle array keeps pointers to the vertices and indices and copies neither, so
      // the record owns both for as long as the shape lives. Neither buffer may be resized once
      // its data pointer has been handed over below.
      auto& verts = r.meshVertices.emplace_back();
      auto& idx = r.meshIndices.emplace_back(m.triangles.begin(), m.triangles.end());
      verts.reserve(m.vertices.size() * 3);
      for (const Vector3& v : m.vertices) {
        const Vector3 p = Vector3::Scale(v, s.scale);
        verts.insert(verts.end(), {p.x, p.y, p.z});
      }
      btIndexedMesh part;
      part.m_numTriangles = m.triangleCount();
      part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(idx.data());
      part.m_triangleIndexStride = 3 * sizeof(int);
      part.m_numVertices = m.vertexCount();
      part.m_vertexBase = reinterpret_cast<const unsigned char*>(verts.data());
      part.m_vertexStride = 3 * sizeof(btScalar);
      auto& array = r.meshArrays.emplace_back(std::make_unique<btTriangleIndexVertexArray>());
      array->addIndexedMesh(part, PHY_INTEGER);
      return std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
    }
  }
  return nullptr;
}

// Pose of the child in the body's rotated frame. It is built from world positions, so distances
// already include the parents' scale and must not be scaled again. A body at (1,0,0) without
// rotation and a child at (1,2,0) give (0,2,0).
Pose RelativePose(const Transform& body, const Transform& child) {
  if (&body == &child) return {};  // a collider on the body's own object, the common case
  const Quaternion inv = Quaternion::Inverse(body.rotation());
  return {inv * (child.position() - body.position()), (inv * child.rotation()).normalized()};
}

Pose WorldPose(const Transform& t) { return {t.position(), t.rotation()}; }

bool SamePose(const Pose& a, const Pose& b) { return a == b; }

}  // namespace

void PhysicsWorld::Impl::AddRecord(BodyRecord& r) {
  // Each layer is one bit of the collision group, so layer 3 becomes 8; the clamp keeps the shift
  // within the valid layers. Bullet stores group and mask when the object is added, which is why a
  // layer change needs a rebuild.
  const int layer = std::clamp(r.layer, 0, LayerMask::kCount - 1);
  const int group = static_cast<int>(1u << layer);
  const int mask = static_cast<int>(CollisionMatrix::CollisionMask(layer));
  if (btRigidBody* b = r.body())
    world.addRigidBody(b, group, mask);
  else
    world.addCollisionObject(r.object.get(), group, mask);
  r.inWorld = true;
  for (btActionInterface* a : r.actions) AddAction(a);
}

// Destroys the record, so r and references into it are dead afterwards, and it must not be called
// while looping over records. Actions leave the world before the object does. Back pointers are
// cleared only where they still name this record, because a collider may already belong to another
// one.
void PhysicsWorld::Impl::RemoveRecord(BodyRecord* r) {
  if (!r) return;
  if (r->inWorld) {
    for (btActionInterface* a : r->actions) RemoveAction(a);
    if (btRigidBody* b = r->body())
      world.removeRigidBody(b);
    else
      world.removeCollisionObject(r->object.get());
  }
  r->actions.clear();
  for (Collider* c : r->colliders)
    if (c && c->record_ == r) {
      c->record_ = nullptr;
      c->childIndex_ = -1;
    }
  if (r->kind == BodyRecord::Kind::Body && r->rigidbody && r->rigidbody->record_ == r) r->rigidbody->record_ = nullptr;
  std::erase_if(records, [r](const std::unique_ptr<BodyRecord>& p) { return p.get() == r; });
}

// Builds the Bullet object for a static or trigger record, which must hold one live collider and
// its description in built[0]. An object already in the world is taken out first, because its
// shape and mesh data are about to be freed.
void PhysicsWorld::Impl::BuildSingle(BodyRecord& r) {
  if (r.inWorld) {
    for (btActionInterface* a : r.actions) RemoveAction(a);
    world.removeCollisionObject(r.object.get());
    r.inWorld = false;
  }
  Collider& c = *r.colliders[0];
  r.shapes.clear();
  r.meshArrays.clear();
  r.meshVertices.clear();
  r.meshIndices.clear();
  auto shape = MakeShape(r.built[0], false, r);
  if (!shape) {
    Log::Warning("Physics: collider on " + c.gameObject().name + " has no usable shape (empty or invalid mesh)");
    return;
  }
  // The shape is centred on itself, so the collider's scaled centre serves as the offset from the
  // object's origin: centre (0,1,0) at scale 2 gives (0,2,0).
  r.comOffset = Vector3::Scale(r.built[0].center, r.built[0].scale);
  r.object = std::make_unique<btCollisionObject>();
  r.object->setCollisionShape(shape.get());
  r.shapes.push_back(std::move(shape));
  r.object->setUserPointer(&r);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (r.kind == BodyRecord::Kind::Trigger) {
    // A trigger reports overlaps without pushing. One that belongs to a rigidbody is kinematic
    // because it travels with the body; otherwise it is static. It is kept from deactivating,
    // since Bullet skips pairs in which both objects are inactive.
    flags = btCollisionObject::CF_NO_CONTACT_RESPONSE | (r.rigidbody ? btCollisionObject::CF_KINEMATIC_OBJECT : flags);
    r.object->setActivationState(DISABLE_DEACTIVATION);
  } else {
    flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    const PhysicMaterial m = c.material ? *c.material : PhysicMaterial{};
    r.object->setFriction(m.dynamicFriction);
    r.object->setRestitution(m.bounciness);
  }
  r.object->setCollisionFlags(flags);
  c.record_ = &r;
  c.childIndex_ = 0;
  const Pose p = WorldPose(c.transform());
  r.object->setWorldTransform(ToBt(p.position + p.rotation * r.comOffset, p.rotation));
  r.current = r.previous = p;
  AddRecord(r);
  r.dirty = false;
}

// Creates or rebuilds the Bullet body from the collider lists that SyncStructure has just filled;
// colliders, built, childPoses and childLayers must have equal lengths. An existing btRigidBody is
// kept and only given a new shape, so its identity and velocities survive the rebuild.
void PhysicsWorld::Impl::BuildBody(BodyRecord& r) {
  Rigidbody& rb = *r.rigidbody;
  btRigidBody* existing = r.body();
  // Velocities set before the body existed are used only for the first build. Later builds carry
  // over what the simulation has reached.
  btVector3 linear = ToBt(rb.pendingVelocity_), angular = ToBt(rb.pendingAngularVelocity_);
  if (existing) {
    linear = existing->getLinearVelocity();
    angular = existing->getAngularVelocity();
  }
  if (r.inWorld) {
    for (btActionInterface* a : r.actions) RemoveAction(a);
    world.removeRigidBody(existing);
    r.inWorld = false;
  }
  for (Collider* c : r.colliders)
    if (c && c->record_ == &r) {
      c->record_ = nullptr;
      c->childIndex_ = -1;
    }
  r.shapes.clear();
  r.meshArrays.clear();
  r.meshVertices.clear();
  r.meshIndices.clear();
  auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(r.colliders.size()));

  // Centre of mass: authored, or the volume-weighted centre of the colliders.
  Vector3 com;
  if (rb.customCenterOfMass_) {
    com = rb.centerOfMass_;
  } else {
    // Each collider's centre, in the body's frame, is weighted by its volume. Volumes 1 at x = 0
    // and 3 at x = 4 give 12 / 4 = 3. With no volume at all the centre falls on the object's
    // origin. The result is stored so that centerOfMass() reports it.
    float total = 0;
    for (std::size_t i = 0; i < r.colliders.size(); ++i) {
      const float v = Volume(r.built[i]);
      com +=
          (r.childPoses[i].position + r.childPoses[i].rotation * Vector3::Scale(r.built[i].center, r.built[i].scale)) *
          v;
      total += v;
    }
    com = total > 0 ? com / total : Vector3{};
    rb.centerOfMass_ = com;
  }
  r.comOffset = com;

  // Colliders without a usable shape are dropped from all four arrays together, so that an array
  // index stays equal to the compound's child index. If the second of three is dropped, the third
  // becomes child 1.
  std::vector<Collider*> kept;
  std::vector<ColliderShape> keptBuilt;
  std::vector<Pose> keptPoses;
  std::vector<int> keptLayers;
  for (std::size_t i = 0; i < r.colliders.size(); ++i) {
    auto shape = MakeShape(r.built[i], true, r);
    if (!shape) continue;
    const Pose& cp = r.childPoses[i];
    // Bullet turns a body about its origin, so the children are shifted to put the centre of mass
    // there. With the centre at x = 3, a box at x = 4 becomes a child at x = 1.
    const Vector3 centre = cp.position + cp.rotation * Vector3::Scale(r.built[i].center, r.built[i].scale) - com;
    compound->addChildShape(ToBt(centre, cp.rotation), shape.get());
    r.colliders[i]->record_ = &r;
    r.colliders[i]->childIndex_ = static_cast<int>(kept.size());
    kept.push_back(r.colliders[i]);
    keptBuilt.push_back(r.built[i]);
    keptPoses.push_back(cp);
    keptLayers.push_back(r.childLayers[i]);
    r.shapes.push_back(std::move(shape));
  }
  r.colliders = std::move(kept);
  r.built = std::move(keptBuilt);
  r.childPoses = std::move(keptPoses);
  r.childLayers = std::move(keptLayers);
  if (compound->getNumChildShapes() == 0) {
    // A body without colliders still moves; it only touches nothing.
    auto point = std::make_unique<btSphereShape>(0.05f);
    compound->addChildShape(btTransform::getIdentity(), point.get());
    r.shapes.push_back(std::move(point));
  }
  r.compound = std::move(compound);
  if (!existing) {
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, r.compound.get());
    r.object = std::make_unique<btRigidBody>(info);
    r.object->setUserPointer(&r);
  } else {
    existing->setCollisionShape(r.compound.get());
  }
  btRigidBody* b = r.body();
  // The flags start from the body's present ones, so contact response and kinematic state are
  // explicitly cleared as well as set; otherwise a rebuilt body would keep its former state.
  int flags = b->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (r.colliders.empty())
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  else
    flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (rb.isKinematic_)
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  else
    flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
  b->setCollisionFlags(flags);
  b->setActivationState(rb.isKinematic_ ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  // A Bullet object has one friction and one restitution, so the first collider with a usable
  // shape decides for the whole body, or the defaults if it has no material.
  const PhysicMaterial m =
      !r.colliders.empty() && r.colliders[0]->material ? *r.colliders[0]->material : PhysicMaterial{};
  b->setFriction(m.dynamicFriction);
  b->setRestitution(m.bounciness);
  b->setSleepingThresholds(0.05f, 0.05f);
  r.layer = rb.gameObject().layer;
  rb.record_ = &r;
  const Pose p = WorldPose(rb.transform());
  // The body is placed before it joins the world, so the broadphase starts with its real bounds.
  // Settings follow, because Bullet's addRigidBody can overwrite a dynamic body's gravity.
  // Velocities go last, so the next step starts from the saved or pending values.
  r.Teleport(p);
  AddRecord(r);
  r.ApplySettings(lastStep);
  b->setLinearVelocity(linear);
  b->setAngularVelocity(angular);
  r.dirty = false;
}

// Works in three passes: give each registered body a record, sort colliders into body, trigger or
// static records, then rebuild the bodies that changed. Static and trigger records are built at
// once in the second pass, while bodies wait until their whole collider list is known.
void PhysicsWorld::Impl::SyncStructure() {
  ++structureSyncs;
  std::erase_if(colliders, [](const Ref<Collider>& c) { return !c; });
  std::erase_if(bodies, [](const Ref<Rigidbody>& b) { return !b; });
  for (const Ref<Rigidbody>& ref : bodies) {
    Rigidbody* rb = ref.get();
    if (!rb->record_) {
      auto r = std::make_unique<BodyRecord>();
      r->kind = BodyRecord::Kind::Body;
      r->rigidbody = rb;
      rb->record_ = r.get();
      records.push_back(std::move(r));
    }
    BodyRecord& r = *rb->record_;
    // A record without a Bullet body needs no mark here, because the last pass builds it anyway.
    if (r.layer != rb->gameObject().layer && r.body()) r.dirty = true;
  }
  // Which colliders each body carries now, in registration order.
  for (auto& r : records) r->pending.clear();
  for (std::size_t ci = 0; ci < colliders.size(); ++ci) {
    Collider* c = colliders[ci].get();
    Rigidbody* rb = c->attachedRigidbody();
    if (rb && !rb->record_) rb = nullptr;  // a body not yet registered: static until it is
    const ColliderShape desc = DescribeScaled(*c);
    const int layer = c->gameObject().layer;
    // Triggers get a record of their own even when they belong to a body, so that they don't take
    // part in its compound shape, its mass centre or its contacts.
    if (c->isTrigger || !rb) {
      const BodyRecord::Kind kind = c->isTrigger ? BodyRecord::Kind::Trigger : BodyRecord::Kind::Static;
      BodyRecord* r = c->record_;
      const bool fits = r && r->kind == kind && r->rigidbody == (c->isTrigger ? rb : nullptr) && r->built[0] == desc &&
                        r->layer == layer;
      if (fits) continue;
      if (r && r->kind == BodyRecord::Kind::Body) {
        // The slot is emptied, not erased, because the other colliders' childIndex_ values must
        // stay valid until the body is rebuilt.
        for (Collider*& slot : r->colliders)
          if (slot == c) slot = nullptr;
        r->dirty = true;
      } else if (r) {
        RemoveRecord(r);
      }
      c->record_ = nullptr;
      auto fresh = std::make_unique<BodyRecord>();
      fresh->kind = kind;
      fresh->rigidbody = c->isTrigger ? rb : nullptr;
      fresh->colliders = {c};
      fresh->built = {desc};
      fresh->layer = layer;
      BodyRecord* raw = fresh.get();
      records.push_back(std::move(fresh));
      BuildSingle(*raw);
      continue;
    }
    BodyRecord* body = rb->record_;
    body->pending.push_back(c);
    const Pose rel = RelativePose(rb->transform(), c->transform());
    // The range test comes first, since the comparisons after it index the parallel arrays. A new
    // shape, scale, relative pose or layer, or a collider not yet in this body, marks it for
    // rebuilding.
    const int slot = c->record_ == body ? c->childIndex_ : -1;
    if (slot < 0 || slot >= static_cast<int>(body->colliders.size()) || body->colliders[slot] != c ||
        !(body->built[slot] == desc) || !SamePose(body->childPoses[slot], rel) || body->childLayers[slot] != layer)
      body->dirty = true;
    if (c->record_ && c->record_ != body) {
      BodyRecord* old = c->record_;
      if (old->kind == BodyRecord::Kind::Body) {
        for (Collider*& s : old->colliders)
          if (s == c) s = nullptr;
        old->dirty = true;
      } else {
        RemoveRecord(old);
      }
      c->record_ = nullptr;
    }
  }
  for (auto& rp : records) {
    BodyRecord& r = *rp;
    if (r.kind != BodyRecord::Kind::Body) continue;
    // Comparing the lists catches a collider that has gone, which sets no dirty flag: with A and B
    // before and only A pending, A itself looks unchanged. Pointers in the old list may be stale,
    // so they are compared but not followed.
    if (!r.dirty && r.pending == r.colliders && r.object) continue;
    r.colliders = r.pending;
    r.built.clear();
    r.childPoses.clear();
    r.childLayers.clear();
    for (Collider* c : r.colliders) {
      r.built.push_back(DescribeScaled(*c));
      r.childPoses.push_back(RelativePose(r.rigidbody->transform(), c->transform()));
      r.childLayers.push_back(c->gameObject().layer);
    }
    BuildBody(r);
  }
  structureDirty = false;
}

// Runs ahead of a step, or with dt 0 when poses must agree without time passing. Bodies come
// first; static and trigger objects follow in a second loop, after the body transforms they may
// hang from have been set.
void PhysicsWorld::Impl::SyncPoses(float dt) {
  ++poseSyncs;
  for (auto& rp : records) {
    BodyRecord& r = *rp;
    if (!r.object || r.kind != BodyRecord::Kind::Body) continue;
    Rigidbody& rb = *r.rigidbody;
    btRigidBody* b = r.body();
    r.preVelocity = FromBt(b->getLinearVelocity());
    r.preAngularVelocity = FromBt(b->getAngularVelocity());
    Transform& t = rb.transform();
    if (rb.isKinematic_) {
      Pose target = WorldPose(t);
      // Position and rotation targets are independent, and whichever is absent keeps the
      // transform's own value. Velocity is the distance over dt, so 0.1 m in 0.02 s gives 5 m/s. A
      // body already at its target gets zero, so that an old velocity doesn't linger.
      if (rb.hasMoveTarget_) target.position = rb.movePosition_;
      if (rb.hasRotateTarget_) target.rotation = rb.moveRotation_;
      const Pose now = r.ObjectPose();
      if (!(target == now)) {
        if (dt > 0) b->setLinearVelocity(ToBt((target.position - now.position) / dt));
        r.object->setWorldTransform(ToBt(target.position + target.rotation * r.comOffset, target.rotation));
        r.object->setInterpolationWorldTransform(r.object->getWorldTransform());
        t.SetPositionAndRotation(target.position, target.rotation);
      } else if (dt > 0) {
        b->setLinearVelocity({0, 0, 0});
      }
      // With dt 0 the requests stay pending, since no step has consumed them.
      if (dt > 0) rb.hasMoveTarget_ = rb.hasRotateTarget_ = false;
      r.lastLocal = {t.localPosition(), t.localRotation()};
      continue;
    }
    // A transform moved by game code since the last write teleports the body.
    if (!(Pose{t.localPosition(), t.localRotation()} == r.lastLocal)) {
      const btVector3 v = b->getLinearVelocity(), w = b->getAngularVelocity();
      r.Teleport(WorldPose(t));
      b->setLinearVelocity(v);
      b->setAngularVelocity(w);
    } else if (rb.interpolation == RigidbodyInterpolation::Interpolate) {
      // Put the drawn (interpolated) pose back to the simulated one.
      t.SetPositionAndRotation(r.current.position, r.current.rotation);
      r.lastLocal = {t.localPosition(), t.localRotation()};
    }
  }
  for (auto& rp : records) {
    BodyRecord& r = *rp;
    if (!r.object || r.kind == BodyRecord::Kind::Body || r.colliders.empty() || !r.colliders[0]) continue;
    // Still scenery: a walk over the parents' versions instead of the pose maths.
    const Transform& t = r.colliders[0]->transform();
    const std::uint64_t chain = Transform::ChainHash(&t);
    // chainKnown forces the first pass through, when r.chain holds no real hash yet. A changed
    // hash can still lead to the same world pose, which the comparison below sorts out before
    // touching Bullet.
    if (r.chainKnown && chain == r.chain) continue;
    r.chain = chain;
    r.chainKnown = true;
    const Pose p = WorldPose(t);
    if (p == r.current) continue;
    r.current = p;
    r.object->setWorldTransform(ToBt(p.position + p.rotation * r.comOffset, p.rotation));
    world.updateSingleAabb(r.object.get());
  }
}

void PhysicsWorld::Impl::WriteBack() {
  for (auto& rp : records) {
    BodyRecord& r = *rp;
    btRigidBody* b = r.body();
    if (!b || r.rigidbody->isKinematic_) continue;
    // Done before the sleep test, so that a body that has just fallen asleep ends with equal
    // previous and current poses and interpolation comes to rest.
    r.previous = r.current;
    if (!b->isActive() && b->getActivationState() != DISABLE_DEACTIVATION) continue;
    r.current = r.ObjectPose();
    Transform& t = r.rigidbody->transform();
    t.SetPositionAndRotation(r.current.position, r.current.rotation);
    // Read back from the transform rather than computed, so that SyncPoses compares against what
    // the transform really holds and doesn't mistake this write for a move by game code.
    r.lastLocal = {t.localPosition(), t.localRotation()};
  }
}

void PhysicsWorld::Impl::CheckKillDepth(float killDepth) {
  for (auto& rp : records) {
    BodyRecord& r = *rp;
    btRigidBody* b = r.body();
    if (!b || r.rigidbody->outOfWorld_ || r.rigidbody->isKinematic_) continue;
    // The height tested is that of the centre of mass. With a kill depth of -100, a body at -100
    // stays and one at -100.1 is frozen. A NaN or infinite height also counts as lost. outOfWorld_
    // keeps the error from being logged again.
    const float y = b->getCenterOfMassPosition().y();
    if (std::isfinite(y) && y >= killDepth) continue;
    r.rigidbody->outOfWorld_ = true;
    Log::Error("Physics: " + r.rigidbody->gameObject().name + " fell out of the world (below " +
               std::to_string(killDepth) + " m); its body is frozen");
    b->setLinearVelocity({0, 0, 0});
    b->setAngularVelocity({0, 0, 0});
    // Bullet's setActivationState and activate don't leave this state, so an ordinary wake-up has
    // no effect on the body.
    b->setActivationState(DISABLE_SIMULATION);
  }
}

}  // namespace kestrova
