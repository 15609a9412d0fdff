/*
 * Runs the Bullet world from creation to teardown and drives each fixed step. Colliders and bodies
 * announce themselves through Register and Unregister, which edit lists and raise structureDirty;
 * SyncStructure and SyncPoses later bring Bullet in line. FixedStep runs that sync every time,
 * then steps, writes back and dispatches events, while Sync does it for queries only when
 * something has changed. Two globals sit outside the class: g_current, behind the static access,
 * and Bullet's contact callback.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/log.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/layer_mask.h"

namespace kestrova {

using namespace physics_detail;

namespace {

PhysicsWorld* g_current = nullptr;

BodyRecord* RecordOf(const btCollisionObject* o) { return o ? static_cast<BodyRecord*>(o->getUserPointer()) : nullptr; }

Rigidbody* CarrierOf(const BodyRecord* r) { return r ? r->rigidbody : nullptr; }

// Pairs Bullet should look at: layers that touch, at least one side moving with a body, no
// trigger against a trigger, nothing against its own body.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const BodyRecord* a = RecordOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    const BodyRecord* b = RecordOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;  // a query shape
    // With no rigidbody on either side nothing in the pair is moved by the simulation, so checking
    // it would be wasted work.
    if (!CarrierOf(a) && !CarrierOf(b)) return false;
    if (a->kind == BodyRecord::Kind::Trigger && b->kind == BodyRecord::Kind::Trigger) return false;
    // Objects carried by the same rigidbody do not meet, so a trigger volume on a car does not
    // detect the car itself.
    return CarrierOf(a) != CarrierOf(b);
  }
};

float Combine(float a, float b, PhysicMaterialCombine mode) {
  switch (mode) {
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
    default: return (a + b) * 0.5f;
  }
}

// Gives the default material (friction 0.6, no bounce) when the object has no record, the index
// finds no collider, or the collider has no material. The index matters for a body, whose children
// may differ.
const PhysicMaterial& MaterialOf(const btCollisionObjectWrapper* w, int index) {
  static const PhysicMaterial fallback;
  const BodyRecord* r = RecordOf(w->getCollisionObject());
  const Collider* c = r ? r->ColliderAt(index) : nullptr;
  return c && c->material ? *c->material : fallback;
}

// Combines the two colliders' materials per contact, the stronger combine mode winning.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
  // The order of the enum ranks the modes, so its order must not change. Frictions 0.6 and 0.2
  // combine to 0.4 when both say Average, but to 0.2 when one says Minimum, since Minimum ranks
  // higher.
  const PhysicMaterial& m0 = MaterialOf(w0, index0);
  const PhysicMaterial& m1 = MaterialOf(w1, index1);
  cp.m_combinedFriction =
      Combine(m0.dynamicFriction, m1.dynamicFriction, std::max(m0.frictionCombine, m1.frictionCombine));
  cp.m_combinedRestitution = Combine(m0.bounciness, m1.bounciness, std::max(m0.bounceCombine, m1.bounceCombine));
  return true;
}

// Mixes in one byte at a time, and the multiplication between bytes makes their order count.
void HashBytes(std::uint64_t& h, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
  if (g_current) Log::Warning("a second physics world was created; the newest one is current");
  g_current = this;
  impl_->filter = std::make_unique<PairFilter>();
  impl_->world.getPairCache()->setOverlapFilterCallback(impl_->filter.get());
  impl_->world.setGravity({0, -9.81f, 0});
  // No randomised solver order and no split impulse heuristics that depend on timing.
  impl_->world.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
  // This hook is a single global for all of Bullet, which calls it only for contacts where an
  // object carries CF_CUSTOM_MATERIAL_CALLBACK.
  gContactAddedCallback = CombineMaterials;
  // The last argument asks for a call before each substep, so forces that the actions apply count
  // in that same substep.
  impl_->world.setInternalTickCallback(&Impl::BeforeStep, impl_.get(), true);
  engine.AddSystem(this);
  // Components enabled before this world became current could not register with it, so they are
  // picked up here.
  for (GameObject* go : engine.LiveObjects()) {
    if (!go->activeInHierarchy()) continue;
    for (Rigidbody* rb : go->GetComponents<Rigidbody>())
      if (rb->enabled()) Register(rb);
    for (Collider* c : go->GetComponents<Collider>())
      if (c->enabled()) Register(c);
  }
}

PhysicsWorld::~PhysicsWorld() {
  engine_.RemoveSystem(this);
  // Components can outlive the world, so their pointers into the records are cleared before the
  // records are destroyed.
  for (auto& r : impl_->records) {
    for (Collider* c : r->colliders)
      if (c) c->record_ = nullptr;
    if (r->rigidbody && r->kind == BodyRecord::Kind::Body) r->rigidbody->record_ = nullptr;
    for (btActionInterface* a : r->actions) impl_->RemoveAction(a);
    if (r->inWorld) {
      if (btRigidBody* b = r->body())
        impl_->world.removeRigidBody(b);
      else
        impl_->world.removeCollisionObject(r->object.get());
    }
  }
  impl_->records.clear();
  // Destroying an older world leaves a newer one current.
  if (g_current == this) g_current = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() { return g_current; }

void PhysicsWorld::Impl::AddAction(btActionInterface* a) {
  // Adding an action twice has no effect, so it runs once per substep; the list keeps the order in
  // which actions were added.
  if (std::find(stepActions.begin(), stepActions.end(), a) == stepActions.end()) stepActions.push_back(a);
}

void PhysicsWorld::Impl::RemoveAction(btActionInterface* a) { std::erase(stepActions, a); }

void PhysicsWorld::Impl::BeforeStep(btDynamicsWorld* world, btScalar dt) {
  auto& impl = *static_cast<Impl*>(world->getWorldUserInfo());
  // An action must not add or remove actions from within updateAction, as that would disturb this
  // loop.
  for (btActionInterface* a : impl.stepActions) a->updateAction(world, dt);
}

Vector3 PhysicsWorld::gravity() const { return FromBt(impl_->world.getGravity()); }

void PhysicsWorld::SetGravity(Vector3 g) {
  if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) {
    Log::Error("Physics: ignored a non-finite gravity");
    return;
  }
  impl_->world.setGravity(ToBt(g));
  // Bullet hands a new world gravity only to active bodies; ApplySettings also reaches sleeping
  // ones and respects useGravity.
  for (auto& r : impl_->records) r->ApplySettings(impl_->lastStep);
}

// Only notes the collider; Bullet sees it at the next sync. The search keeps a second call from
// listing it twice.
void PhysicsWorld::Register(Collider* c) {
  if (std::find(impl_->colliders.begin(), impl_->colliders.end(), Ref<Collider>(c)) == impl_->colliders.end())
    impl_->colliders.emplace_back(c);
  impl_->structureDirty = true;
}

void PhysicsWorld::Register(Rigidbody* rb) {
  if (std::find(impl_->bodies.begin(), impl_->bodies.end(), Ref<Rigidbody>(rb)) == impl_->bodies.end())
    impl_->bodies.emplace_back(rb);
  impl_->structureDirty = true;
}

void PhysicsWorld::Unregister(Collider* c) {
  std::erase_if(impl_->colliders, [c](const Ref<Collider>& r) { return !r || r.get() == c; });
  if (BodyRecord* r = c->record_) {
    if (r->kind == BodyRecord::Kind::Body) {
      // The slot is blanked, not erased, so the children after it keep their indices, which
      // Bullet's contacts and ray hits refer to.
      for (Collider*& slot : r->colliders)
        if (slot == c) slot = nullptr;
      r->dirty = true;
    } else {
      // A static or trigger record holds a single collider, so it goes when the collider does.
      impl_->RemoveRecord(r);
    }
    c->record_ = nullptr;
    c->childIndex_ = -1;
  }
  impl_->structureDirty = true;
}

void PhysicsWorld::Unregister(Rigidbody* rb) {
  std::erase_if(impl_->bodies, [rb](const Ref<Rigidbody>& r) { return !r || r.get() == rb; });
  if (rb->record_) impl_->RemoveRecord(rb->record_);
  rb->record_ = nullptr;
  impl_->structureDirty = true;
}

void PhysicsWorld::Sync() {
  ScopedTimer timer(measureTime, timeSpent_.layer);
  Impl& m = *impl_;
  // A moved transform may also move or scale a collider within its body, so anything that
  // changed means the whole sync; nothing changed means none.
  if (!m.structureDirty && Transform::hierarchyChangeCount() == m.syncedHierarchy &&
      Rigidbody::presenceChangeCount() == m.syncedPresence && Transform::changeCount() == m.syncedTransforms)
    return;
  m.SyncStructure();
  // A query does not advance time, hence a step length of 0.
  m.SyncPoses(0);
  m.MarkSynced();
}

void PhysicsWorld::Impl::MarkSynced() {
  // The counters are read after the sync, so changes that the sync itself makes do not cause
  // another one.
  syncedTransforms = Transform::changeCount();
  syncedHierarchy = Transform::hierarchyChangeCount();
  syncedPresence = Rigidbody::presenceChangeCount();
}

void PhysicsWorld::FixedStep(float dt) {
  if (dt <= 0) return;
  impl_->lastStep = dt;
  {
    ScopedTimer timer(measureTime, timeSpent_.layer);
    // Every step looks at every collider once, so that edited fields (sizes, trigger flags,
    // layers) count from this step on; queries between steps only sync what moved.
    impl_->SyncStructure();
    impl_->SyncPoses(dt);
    impl_->MarkSynced();
  }
  {
    ScopedTimer timer(measureTime, timeSpent_.bullet);
    // One fixed substep per engine step: the engine's clock already is the fixed clock.
    impl_->world.stepSimulation(dt, 1, dt);
  }
  ScopedTimer timer(measureTime, timeSpent_.layer);
  // Poses are written back before events go out, so handlers see where this step left the bodies.
  impl_->WriteBack();
  impl_->CheckKillDepth(killDepth);
  impl_->CollectAndDispatch();
}

void PhysicsWorld::Draw() {
  const Clock& clock = engine_.clock();
  // The share of the next step that has already passed: with time 1.03, fixedTime 1.02 and a step
  // of 0.02, alpha is 0.5 and the body is drawn halfway between its last two poses. Without a step
  // length the current pose is shown.
  const float alpha = clock.fixedDeltaTime > 0
                          ? Mathf::Clamp01(static_cast<float>((clock.time - clock.fixedTime) / clock.fixedDeltaTime))
                          : 1.0f;
  for (auto& r : impl_->records) {
    if (r->kind != BodyRecord::Kind::Body || !r->rigidbody) continue;
    if (r->rigidbody->interpolation != RigidbodyInterpolation::Interpolate || r->rigidbody->isKinematic()) continue;
    Transform& t = r->transform();
    t.SetPositionAndRotation(Vector3::LerpUnclamped(r->previous.position, r->current.position, alpha),
                             Quaternion::Slerp(r->previous.rotation, r->current.rotation, alpha));
    r->lastLocal = {t.localPosition(), t.localRotation()};
  }
}

std::uint64_t PhysicsWorld::StateHash() const {
  std::uint64_t h = 1469598103934665603ull;
  for (const auto& r : impl_->records) {
    const btRigidBody* b = r->body();
    if (!b) continue;
    const btTransform& t = b->getWorldTransform();
    // Two basis rows are enough, as the third follows from them in a rotation. Below, three of the
    // four floats are hashed because the last is only padding. Bits are compared, so 0 and -0 give
    // different hashes.
    const btVector3 v[5] = {t.getOrigin(), t.getBasis()[0], t.getBasis()[1], b->getLinearVelocity(),
                            b->getAngularVelocity()};
    for (const btVector3& x : v) HashBytes(h, x.m_floats, sizeof(btScalar) * 3);
  }
  return h;
}

int PhysicsWorld::bodyCount() const {
  return static_cast<int>(std::count_if(impl_->records.begin(), impl_->records.end(),
                                        [](const auto& r) { return r->kind == BodyRecord::Kind::Body; }));
}

}  // namespace kestrova
