// Ray casts and overlap tests against the colliders, filtered per collider by layer.
#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/layer_mask.h"

namespace kestrova {

using namespace physics_detail;

namespace {

// Null for an object that carries no record, such as the probes of the overlap tests.
const BodyRecord* RecordOf(const btCollisionObject* o) {
  return o ? static_cast<const BodyRecord*>(o->getUserPointer()) : nullptr;
}

// The final word on one collider: a trigger needs hitTriggers, and the bit of its layer must be in
// the mask. With mask 0x400 only layer 10 passes.
bool Accepts(const Collider* c, std::uint32_t mask, bool hitTriggers) {
  if (!c) return false;
  if (c->isTrigger && !hitTriggers) return false;
  const int layer = c->gameObject().layer;
  // The range check comes first because shifting a 32-bit value by a negative count, or by 32 or
  // more, is undefined.
  return layer >= 0 && layer < LayerMask::kCount && (mask & (1u << layer));
}

// Whether an object can answer at all, asked before Bullet walks its shape: a static or trigger
// object has one collider, so its layer and trigger flag decide (the road's triangle tree is
// not walked for a ray that only looks for cars). A body's children may differ: asked per hit.
bool MayAccept(const btBroadphaseProxy* proxy, std::uint32_t mask, bool hitTriggers) {
  const BodyRecord* rec = RecordOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  // Letting a body through is provisional: addSingleResult runs Accepts again on the child that
  // was hit.
  if (!rec || rec->kind == BodyRecord::Kind::Body) return true;
  return Accepts(rec->ColliderAt(0), mask, hitTriggers);
}

// The collider a ray hit: a compound reports its child in the triangle index slot.
Collider* HitCollider(const btCollisionWorld::LocalRayResult& r, int* triangle) {
  const BodyRecord* rec = RecordOf(r.m_collisionObject);
  if (!rec) return nullptr;
  int index = 0;
  // For a body the index picks the child collider, so there is no triangle to report and the
  // caller's -1 stays. Other objects look up collider 0 and pass the index on as the triangle.
  if (rec->kind == BodyRecord::Kind::Body) {
    index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
  } else if (r.m_localShapeInfo && triangle) {
    *triangle = r.m_localShapeInfo->m_triangleIndex;
  }
  return rec->ColliderAt(index);
}

// Keeps the nearest accepted hit. Each accepted hit lowers m_closestHitFraction, which Bullet uses
// to skip whatever lies farther along the ray.
struct ClosestHit : btCollisionWorld::RayResultCallback {
  std::uint32_t mask;
  bool triggers;
  btVector3 from, to;
  RaycastHit hit;
  ClosestHit(std::uint32_t m, bool t, btVector3 f, btVector3 e) : mask(m), triggers(t), from(f), to(e) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return RayResultCallback::needsCollision(proxy) && MayAccept(proxy, mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int triangle = -1;
    Collider* c = HitCollider(r, &triangle);
    // A rejected collider returns the fraction unchanged, so it does not shorten the ray and hide
    // what lies behind it. An equal fraction is turned down too, so the first hit reported wins a
    // tie.
    if (!Accepts(c, mask, triggers) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    // hasHit() in the base class tests this pointer, so Raycast would report a miss without it.
    m_collisionObject = r.m_collisionObject;
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hit.point = FromBt(from.lerp(to, r.m_hitFraction));
    hit.normal = FromBt(n.normalized());
    hit.collider = c;
    hit.rigidbody = c->attachedRigidbody();
    hit.triangleIndex = triangle;
    return r.m_hitFraction;
  }
};

// Gathers accepted hits in the order Bullet reports them; RaycastAll fills in the distances and
// sorts afterwards.
struct AllHits : btCollisionWorld::RayResultCallback {
  std::uint32_t mask;
  bool triggers;
  btVector3 from, to;
  std::vector<RaycastHit> hits;
  AllHits(std::uint32_t m, bool t, btVector3 f, btVector3 e) : mask(m), triggers(t), from(f), to(e) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return RayResultCallback::needsCollision(proxy) && MayAccept(proxy, mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int triangle = -1;
    Collider* c = HitCollider(r, &triangle);
    if (!Accepts(c, mask, triggers)) return m_closestHitFraction;
    m_collisionObject = r.m_collisionObject;
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    RaycastHit h;
    h.point = FromBt(from.lerp(to, r.m_hitFraction));
    h.normal = FromBt(n.normalized());
    h.collider = c;
    h.rigidbody = c->attachedRigidbody();
    h.triangleIndex = triangle;
    hits.push_back(h);
    return m_closestHitFraction;  // keep going: every hit is wanted
  }
};

// Gathers the colliders that touch a probe, one entry each, however many contact points Bullet
// makes for them.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  std::uint32_t mask;
  bool triggers;
  std::vector<Collider*> found;
  OverlapCollector(std::uint32_t m, bool t) : mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ContactResultCallback::needsCollision(proxy) && MayAccept(proxy, mask, triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    // Bullet can report points where the shapes are near but still apart; a positive distance
    // means a gap.
    if (cp.getDistance() > 0) return 0;
    const BodyRecord* r0 = RecordOf(w0->getCollisionObject());
    const BodyRecord* r1 = RecordOf(w1->getCollisionObject());
    // The probe has no record, so the side that has one is the world's object, and its index picks
    // the collider.
    Collider* c = r0 ? r0->ColliderAt(i0) : (r1 ? r1->ColliderAt(i1) : nullptr);
    if (Accepts(c, mask, triggers) && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
};

// Turns down rays that cannot be traced: NaN or infinite coordinates, a zero direction, which
// gives no heading to normalise, and a distance that is NaN, zero or negative. An infinite
// distance passes, since the callers cap it at kFar.
bool FiniteRay(const Ray& ray, float maxDistance) {
  const Vector3 o = ray.origin, d = ray.direction;
  return std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z) && std::isfinite(d.x) && std::isfinite(d.y) &&
         std::isfinite(d.z) && !std::isnan(maxDistance) && maxDistance > 0 && d.sqrMagnitude() > 0;
}

// Bullet needs a finite segment; "unlimited" becomes far beyond any track.
constexpr float kFar = 100000.0f;

}  // namespace

// Finds the first accepted collider along the ray. The hit is written only on success, so a miss
// leaves the caller's value as it was.
bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                           bool hitTriggers) {
  if (!FiniteRay(ray, maxDistance)) return false;
  // Moved transforms must reach Bullet before the test, or the ray would meet old poses.
  Sync();
  const float length = std::min(maxDistance, kFar);
  const Vector3 dir = ray.direction.normalized();
  const btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * length);
  ClosestHit cb(layerMask, hitTriggers, from, to);
  {
    ScopedTimer timer(measureTime, timeSpent_.bullet);
    impl_->world.rayTest(from, to, cb);
  }
  if (!cb.hasHit()) return false;
  hit = cb.hit;
  // The direction has unit length, so the fraction scales straight to a distance: 0.25 of a 200
  // unit ray is 50.
  hit.distance = cb.m_closestHitFraction * length;
  return true;
}

// Returns the hits from near to far. One collider can appear more than once, for instance where
// the ray crosses several triangles of a mesh.
std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, std::uint32_t layerMask,
                                                 bool hitTriggers) {
  if (!FiniteRay(ray, maxDistance)) return {};
  Sync();
  const float length = std::min(maxDistance, kFar);
  const Vector3 dir = ray.direction.normalized();
  const btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * length);
  AllHits cb(layerMask, hitTriggers, from, to);
  {
    ScopedTimer timer(measureTime, timeSpent_.bullet);
    impl_->world.rayTest(from, to, cb);
  }
  for (RaycastHit& h : cb.hits) h.distance = Vector3::Distance(ray.origin, h.point);
  // The sort is stable, so hits at equal distance keep the order in which Bullet reported them.
  std::stable_sort(cb.hits.begin(), cb.hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return cb.hits;
}

// The sphere is a temporary object that is not added to the world; contactTest checks it against
// the world's objects and the collector gathers the result. The list follows Bullet's reports and
// is not sorted by distance.
std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, std::uint32_t layerMask,
                                                   bool hitTriggers) {
  // Written as a negated comparison so that NaN is turned down too.
  if (!(radius > 0) || !std::isfinite(radius)) return {};
  Sync();
  btSphereShape shape(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCollector cb(layerMask, hitTriggers);
  {
    ScopedTimer timer(measureTime, timeSpent_.bullet);
    impl_->world.contactTest(&probe, cb);
  }
  return cb.found;
}

// Works as OverlapSphere does, with a box given by half sizes: half extents of (1, 0.5, 2) test a
// box of 2 by 1 by 4.
std::vector<Collider*> PhysicsWorld::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                                std::uint32_t layerMask, bool hitTriggers) {
  if (!(halfExtents.x > 0 && halfExtents.y > 0 && halfExtents.z > 0)) return {};
  Sync();
  btBoxShape shape(ToBt(halfExtents));
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(ToBt(center, orientation.normalized()));
  OverlapCollector cb(layerMask, hitTriggers);
  {
    ScopedTimer timer(measureTime, timeSpent_.bullet);
    impl_->world.contactTest(&probe, cb);
  }
  return cb.found;
}

namespace {
// Logs a warning when there is no current world and returns null, which the static calls turn into
// an empty answer.
PhysicsWorld* World(const char* what) {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (!w) Log::Warning(std::string("Physics.") + what + " without a physics world");
  return w;
}
}  // namespace

Vector3 Physics::gravity() {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w ? w->gravity() : Vector3{0, -9.81f, 0};
}

void Physics::SetGravity(Vector3 g) {
  if (PhysicsWorld* w = World("gravity")) w->SetGravity(g);
}

std::uint32_t Physics::DefaultLayers() { return LayerMask::DefaultRaycastLayers(); }

// The world's queriesHitTriggers decides about triggers here, as the static calls have no
// parameter for it.
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask) {
  PhysicsWorld* w = World("Raycast");
  return w && w->Raycast(ray, hit, maxDistance, layerMask, w->queriesHitTriggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, std::uint32_t layerMask) {
  return Raycast(Ray{origin, direction.normalized()}, hit, maxDistance, layerMask);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t layerMask) {
  RaycastHit hit;
  return Raycast(Ray{origin, direction.normalized()}, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, std::uint32_t layerMask) {
  PhysicsWorld* w = World("RaycastAll");
  return w ? w->RaycastAll(ray, maxDistance, layerMask, w->queriesHitTriggers) : std::vector<RaycastHit>{};
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, std::uint32_t layerMask) {
  PhysicsWorld* w = World("OverlapSphere");
  return w ? w->OverlapSphere(center, radius, layerMask, w->queriesHitTriggers) : std::vector<Collider*>{};
}

std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                           std::uint32_t layerMask) {
  PhysicsWorld* w = World("OverlapBox");
  return w ? w->OverlapBox(center, halfExtents, orientation, layerMask, w->queriesHitTriggers)
           : std::vector<Collider*>{};
}

}  // namespace kestrova
