/*
 * Passes the component's settings, velocities and forces on to its Bullet body, or keeps what it
 * can in fields while there is no body. The pointer record_ is the link between the two, and
 * getters prefer the live body when it exists. Simple settings reach Bullet at once through
 * BodyRecord::ApplySettings, while a new kinematic state or centre of mass only marks the record
 * and the world dirty, to be dealt with at the next sync.
 */
#include "platform/physics/rigidbody.h"

#include <cmath>

#include "platform/log.h"
#include "platform/physics/bullet_world.h"

namespace kestrova {

using namespace physics_detail;

namespace {
bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(float f) { return std::isfinite(f); }
}  // namespace

Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() {
  presenceChanges_.fetch_add(1, std::memory_order_relaxed);
  // Without a world nothing is lost: the constructor of PhysicsWorld adopts bodies that are
  // already enabled.
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Register(this);
}

void Rigidbody::OnDisable() {
  presenceChanges_.fetch_add(1, std::memory_order_relaxed);
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Unregister(this);
}

// Guards the vector setters, since one NaN would spread through the simulation. Only the first bad
// value of a body is logged, to keep the log readable; later ones are still refused.
bool Rigidbody::Finite(Vector3 v, const char* what) const {
  if (IsFinite(v)) return true;
  if (!reportedNonFinite_) {
    reportedNonFinite_ = true;
    Log::Error(std::string("Rigidbody of ") + gameObject().name + ": ignored a non-finite " + what);
  }
  return false;
}

// Stores the value and pushes the settings to Bullet when a record exists. The 0.02 is the step
// length that ApplySettings needs for its damping.
#define KESTROVA_SETTER(Name, member, Type)     \
  void Rigidbody::Name(Type value) {            \
    member = value;                             \
    if (record_) record_->ApplySettings(0.02f); \
  }
KESTROVA_SETTER(SetUseGravity, useGravity_, bool)
KESTROVA_SETTER(SetConstraints, constraints_, std::uint32_t)
#undef KESTROVA_SETTER

void Rigidbody::SetMass(float kg) {
  // Zero is refused too: AddForce divides by the mass, and to Bullet a mass of 0 means an object
  // that cannot move.
  if (!IsFinite(kg) || kg <= 0) {
    Log::Error("Rigidbody of " + gameObject().name + ": mass must be a positive number; kept " + std::to_string(mass_));
    return;
  }
  mass_ = kg;
  if (record_) record_->ApplySettings(0.02f);
}

void Rigidbody::SetDrag(float value) {
  // A negative drag would speed the body up instead of slowing it.
  if (!IsFinite(value) || value < 0) return;
  drag_ = value;
  if (record_) record_->ApplySettings(0.02f);
}

void Rigidbody::SetAngularDrag(float value) {
  if (!IsFinite(value) || value < 0) return;
  angularDrag_ = value;
  if (record_) record_->ApplySettings(0.02f);
}

void Rigidbody::SetIsKinematic(bool value) {
  // Setting the same value again must not cost a sync. A real change raises structureDirty below,
  // so the next Sync runs even if no transform has moved.
  if (isKinematic_ == value) return;
  isKinematic_ = value;
  if (record_) record_->dirty = true;
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->impl().structureDirty = true;
}

void Rigidbody::SetCenterOfMass(Vector3 local) {
  if (!Finite(local, "centre of mass")) return;
  centerOfMass_ = local;
  customCenterOfMass_ = true;
  if (record_) record_->dirty = true;
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->impl().structureDirty = true;
}

void Rigidbody::ResetCenterOfMass() {
  customCenterOfMass_ = false;
  if (record_) record_->dirty = true;
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->impl().structureDirty = true;
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (btRigidBody* b = record_ ? record_->body() : nullptr) return FromBt(b->getCenterOfMassPosition());
  return transform().TransformPoint(centerOfMass_);
}

Vector3 Rigidbody::velocity() const {
  if (btRigidBody* b = record_ ? record_->body() : nullptr) return FromBt(b->getLinearVelocity());
  return pendingVelocity_;
}

void Rigidbody::SetVelocity(Vector3 v) {
  if (!Finite(v, "velocity")) return;
  // Kept even when a body takes the value, because velocity() falls back to it once the body is
  // gone.
  pendingVelocity_ = v;
  if (btRigidBody* b = record_ ? record_->body() : nullptr) {
    b->setLinearVelocity(ToBt(v));
    // A sleeping body would not move with its new speed, so it is woken; bringing one to a stop is
    // no reason to wake it.
    if (v.sqrMagnitude() > 0) b->activate();
  }
}

Vector3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = record_ ? record_->body() : nullptr) return FromBt(b->getAngularVelocity());
  return pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  if (!Finite(w, "angular velocity")) return;
  pendingAngularVelocity_ = w;
  if (btRigidBody* b = record_ ? record_->body() : nullptr) {
    b->setAngularVelocity(ToBt(w));
    if (w.sqrMagnitude() > 0) b->activate();
  }
}

// Adds the speed due to turning to that of the centre of mass: at 2 rad/s, a point 3 m from the
// axis moves 6 m/s faster or slower, depending on the side. Bullet expects the offset from the
// centre of mass in world axes.
Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
  if (btRigidBody* b = record_ ? record_->body() : nullptr)
    return FromBt(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
  return pendingVelocity_ + Vector3::Cross(pendingAngularVelocity_, worldPoint - worldCenterOfMass());
}

// Gives the simulated pose, which can differ from the transform, since Draw places interpolated
// bodies between two steps.
Vector3 Rigidbody::position() const {
  if (record_ && record_->object) return record_->ObjectPose().position;
  return transform().position();
}

Quaternion Rigidbody::rotation() const {
  if (record_ && record_->object) return record_->ObjectPose().rotation;
  return transform().rotation();
}

void Rigidbody::MovePosition(Vector3 p) {
  if (!Finite(p, "position")) return;
  // A kinematic body only notes its target here; another call before the target is used replaces
  // it.
  if (isKinematic_) {
    movePosition_ = p;
    hasMoveTarget_ = true;
    return;
  }
  transform().SetPosition(p);
  // Teleport takes a whole pose, so the rotation is read from the body and stays as it is.
  if (record_ && record_->object) record_->Teleport({p, rotation()});
}

void Rigidbody::MoveRotation(Quaternion r) {
  r = r.normalized();
  if (isKinematic_) {
    moveRotation_ = r;
    hasRotateTarget_ = true;
    return;
  }
  transform().SetRotation(r);
  if (record_ && record_->object) record_->Teleport({position(), r});
}

void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
  if (!Finite(f, "force") || isKinematic_) return;
  btRigidBody* b = record_ ? record_->body() : nullptr;
  // Force and Acceleration act over a step and are dropped here. An impulse of 600 on a mass of
  // 1200 is kept as a velocity change of 0.5.
  if (!b) {
    // Before the body exists only changes of velocity can be kept.
    if (mode == ForceMode::Impulse) pendingVelocity_ += f / mass_;
    if (mode == ForceMode::VelocityChange) pendingVelocity_ += f;
    return;
  }
  b->activate();
  // Bullet divides by the mass, so the two modes that ignore mass multiply by it first: a velocity
  // change of 2 on a mass of 1200 becomes an impulse of 2400, which yields 2 again.
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(ToBt(f)); break;
    case ForceMode::Acceleration: b->applyCentralForce(ToBt(f * mass_)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(ToBt(f)); break;
    case ForceMode::VelocityChange: b->applyCentralImpulse(ToBt(f * mass_)); break;
  }
}

void Rigidbody::AddRelativeForce(Vector3 f, ForceMode mode) { AddForce(rotation() * f, mode); }

void Rigidbody::AddTorque(Vector3 t, ForceMode mode) {
  if (!Finite(t, "torque") || isKinematic_) return;
  btRigidBody* b = record_ ? record_->body() : nullptr;
  if (!b) {
    // An angular impulse is not kept, as turning it into spin takes the inertia, which is set on
    // the body.
    if (mode == ForceMode::VelocityChange) pendingAngularVelocity_ += t;
    return;
  }
  b->activate();
  // Each Acceleration call counts for one 0.02 s step: 10 rad/s² adds 0.2 rad/s.
  switch (mode) {
    case ForceMode::Force: b->applyTorque(ToBt(t)); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(ToBt(t)); break;
    // Mass-independent modes change the angular velocity directly, as their names say.
    case ForceMode::Acceleration: b->setAngularVelocity(b->getAngularVelocity() + ToBt(t) * 0.02f); break;
    case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + ToBt(t)); break;
  }
}

void Rigidbody::AddRelativeTorque(Vector3 t, ForceMode mode) { AddTorque(rotation() * t, mode); }

void Rigidbody::AddForceAtPosition(Vector3 f, Vector3 worldPoint, ForceMode mode) {
  if (!Finite(f, "force") || !Finite(worldPoint, "force position") || isKinematic_) return;
  btRigidBody* b = record_ ? record_->body() : nullptr;
  // Without a body only the straight part of the push can be kept; the spin it would cause is
  // dropped.
  if (!b) return AddForce(f, mode);
  b->activate();
  const btVector3 rel = ToBt(worldPoint) - b->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: b->applyForce(ToBt(f), rel); break;
    case ForceMode::Acceleration: b->applyForce(ToBt(f * mass_), rel); break;
    case ForceMode::Impulse: b->applyImpulse(ToBt(f), rel); break;
    case ForceMode::VelocityChange: b->applyImpulse(ToBt(f * mass_), rel); break;
  }
}

bool Rigidbody::IsSleeping() const {
  btRigidBody* b = record_ ? record_->body() : nullptr;
  return b && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
  if (btRigidBody* b = record_ ? record_->body() : nullptr) {
    // The speeds are cleared so that the body does not resume its old motion when something wakes
    // it.
    b->setLinearVelocity({0, 0, 0});
    b->setAngularVelocity({0, 0, 0});
    b->setActivationState(ISLAND_SLEEPING);
  }
}

void Rigidbody::WakeUp() {
  // The argument forces the wake-up, which Bullet otherwise skips for static and kinematic
  // objects.
  if (btRigidBody* b = record_ ? record_->body() : nullptr) b->activate(true);
}

namespace physics_detail {

// Pushes the component's settings to Bullet in one go. Records without a rigid body are skipped,
// so SetGravity can call this on every record.
void BodyRecord::ApplySettings(float step) {
  btRigidBody* b = body();
  if (!b || !rigidbody) return;
  const Rigidbody& rb = *rigidbody;
  // Damping per second as a fraction kept per step, the way Bullet applies it.
  auto damping = [step](float perSecond) {
    // Bullet multiplies speed by (1 - damping) to the power of the step, which turns this into 1 /
    // (1 + drag * step). Drag 1 at a step of 0.02 gives a damping of about 0.63 and keeps about
    // 98% of the speed per step.
    return static_cast<btScalar>(1.0 - std::pow(1.0 / (1.0 + perSecond * step), 1.0 / step));
  };
  b->setDamping(damping(rb.drag_), damping(rb.angularDrag_));
  // Mass 0 keeps forces and contacts from moving the body, which suits a kinematic one and one
  // frozen below the kill depth.
  if (rb.isKinematic_ || rb.outOfWorld_) {
    b->setMassProps(0, {0, 0, 0});
  } else {
    btVector3 inertia(0, 0, 0);
    object->getCollisionShape()->calculateLocalInertia(rb.mass_, inertia);
    b->setMassProps(rb.mass_, inertia);
  }
  b->updateInertiaTensor();
  const std::uint32_t c = rb.constraints_;
  b->setLinearFactor(
      {c & FreezePositionX ? 0.f : 1.f, c & FreezePositionY ? 0.f : 1.f, c & FreezePositionZ ? 0.f : 1.f});
  b->setAngularFactor(
      {c & FreezeRotationX ? 0.f : 1.f, c & FreezeRotationY ? 0.f : 1.f, c & FreezeRotationZ ? 0.f : 1.f});
  // The flag stops Bullet from putting the world's gravity back on this body when it is added to
  // the world or the world's gravity changes.
  b->setFlags(rb.useGravity_ ? (b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY)
                             : (b->getFlags() | BT_DISABLE_WORLD_GRAVITY));
  if (PhysicsWorld* w = PhysicsWorld::Current(); w && rb.useGravity_)
    b->setGravity(ToBt(w->gravity()));
  else
    b->setGravity({0, 0, 0});
}

}  // namespace physics_detail
}  // namespace kestrova
