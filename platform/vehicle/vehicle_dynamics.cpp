/*
 * Turns a tuning and a wheel command into forces on a Bullet chassis. AddWheels places the wheels
 * once, and their rays look for ground through WheelRaycaster. Each Step first sets steering,
 * engine force, brake and grip per wheel and applies anti-roll, then lets Bullet update the
 * vehicle, then adds air and rolling losses. Contact and skid read before that update are those of
 * the previous step. The wheel order of AddWheels is assumed throughout Step: indices 0 and 1 are
 * the front axle, 2 and 3 the rear.
 */
#include "platform/vehicle/vehicle_dynamics.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

namespace kestrova::vehicle_detail {

namespace {

constexpr float kG = 9.81f;
constexpr float kRollingCoefficient = 0.012f;

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }

struct GroundRay : btCollisionWorld::ClosestRayResultCallback {
  const btRigidBody& own;
  GroundRay(const btVector3& f, const btVector3& t, const btRigidBody& o) : ClosestRayResultCallback(f, t), own(o) {}
  // Runs before the ray is tested against a shape. Without the own-body test a wheel could find
  // its own chassis as ground.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == &own || !o->hasContactResponse()) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
};

}  // namespace

// Null tells the vehicle that the wheel hangs in the air; the result is then left untouched.
void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  GroundRay ray(from, to, own_);
  // Borrowing the chassis's filters lets the wheels stand on the same things the body collides
  // with. A chassis without a broadphase proxy falls back to group 1 and a mask of all bits.
  ray.m_collisionFilterGroup = own_.getBroadphaseProxy() ? own_.getBroadphaseProxy()->m_collisionFilterGroup : 1;
  ray.m_collisionFilterMask = own_.getBroadphaseProxy() ? own_.getBroadphaseProxy()->m_collisionFilterMask : -1;
  world_.rayTest(from, to, ray);
  if (!ray.hasHit()) return nullptr;
  result.m_hitPointInWorld = ray.m_hitPointWorld;
  result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
  result.m_distFraction = ray.m_closestHitFraction;
  return const_cast<btCollisionObject*>(ray.m_collisionObject);
}

btRaycastVehicle::btVehicleTuning BulletTuning(const VehicleTuning& t) {
  btRaycastVehicle::btVehicleTuning b;
  b.m_suspensionStiffness = t.suspensionStiffness;
  b.m_suspensionCompression = t.suspensionDamping * 0.8f;
  b.m_suspensionDamping = t.suspensionDamping;
  // Bullet wants centimetres here: a rest length of 0.3 m allows 45 cm of travel.
  b.m_maxSuspensionTravelCm = t.suspensionRestLength * 100 * 1.5f;
  b.m_frictionSlip = t.grip;
  // The cap is per wheel, so one wheel can carry up to four times the car's weight.
  b.m_maxSuspensionForce = t.mass * kG * 4;
  return b;
}

void AddWheels(btRaycastVehicle& vehicle, const btRaycastVehicle::btVehicleTuning& tuning, const VehicleTuning& t,
               Vector3 centerOfMass) {
  vehicle.setCoordinateSystem(0, 1, 2);
  // Connection points sit where the static load leaves the origin on the ground.
  const float staticCompression = kG / (4 * t.suspensionStiffness);
  // Bullet scales the spring by chassis mass, so mass cancels out: four wheels carry the weight
  // when 4 * stiffness * compression = g. With stiffness 40 that is 9.81 / 160 = 0.061 m, which
  // puts the connection at 0.33 + 0.3 - 0.061 = 0.569 m above the ground.
  const float y = t.wheelRadius + t.suspensionRestLength - staticCompression;
  const float hx = t.trackWidth * 0.5f, hz = t.wheelBase * 0.5f;
  const Vector3 corners[4] = {{-hx, y, hz}, {hx, y, hz}, {-hx, y, -hz}, {hx, y, -hz}};
  for (int i = 0; i < 4; ++i) {
    btWheelInfo& w = vehicle.addWheel(ToBt(corners[i] - centerOfMass), {0, -1, 0}, {-1, 0, 0}, t.suspensionRestLength,
                                      t.wheelRadius, tuning, i < 2);
    // A low value makes side forces at the tyres tip the body less.
    w.m_rollInfluence = 0.1f;
  }
  vehicle.resetSuspension();
}

void VehicleDynamics::Step(btRaycastVehicle& vehicle, btRigidBody& chassis, const VehicleTuning& t,
                           float dragCoefficient, const WheelCommand& c, float dt) {
  const btMatrix3x3& basis = chassis.getWorldTransform().getBasis();
  const btVector3 forward = basis.getColumn(2);
  const btVector3 up = basis.getColumn(1);
  const btVector3 velocity = chassis.getLinearVelocity();
  const float forwardSpeed = velocity.dot(forward);
  const float speed = velocity.length();

  const bool front = t.drive != DriveWheels::Rear, rear = t.drive != DriveWheels::Front;
  const int driven = (front ? 2 : 0) + (rear ? 2 : 0);
  // A quarter of the full braking force: for 1300 kg and 0.95 g, about 3029 N per wheel.
  const float brakePerWheel = c.stop * t.brakeDeceleration * t.mass * kG / 4;
  float skid = 0;
  for (int i = 0; i < 4; ++i) {
    btWheelInfo& w = vehicle.getWheelInfo(i);
    const bool isFront = i < 2;
    if (isFront) vehicle.setSteeringValue(c.steerAngle, i);
    // Brake assist: a wheel that slid last step gets less brake until it grips again.
    if (w.m_skidInfo < 0.9f && c.stop > 0)
      wheelBrake_[i] = std::max(0.3f, wheelBrake_[i] - Mathf::Clamp01(c.brakeAssist) * 0.25f);
    else
      wheelBrake_[i] = std::min(1.0f, wheelBrake_[i] + 0.1f);
    // With full assist the factor goes 1, 0.75, 0.5, 0.3 over three sliding steps, then regains
    // 0.1 a step. It counts steps, not seconds.
    float wheelBrake = brakePerWheel * wheelBrake_[i];
    // The stronger of the two brakes wins; they do not add up. A full handbrake asks half the
    // car's weight of each rear wheel.
    if (!isFront && c.handbrake > 0) wheelBrake = std::max(wheelBrake, c.handbrake * t.mass * kG * 0.5f);
    const bool drives = (isFront && front) || (!isFront && rear);
    // Bullet ignores a wheel's brake while its engine force is not zero, so a braked wheel must
    // get no drive. The divisor is 2 or 4, as each drive layout has at least one driven axle.
    vehicle.applyEngineForce(drives && wheelBrake <= 0 ? c.driveForce / driven : 0, i);
    // Bullet takes the brake as the most impulse rolling friction may apply this step.
    vehicle.setBrake(wheelBrake * dt, i);
    // Written afresh each step, so grip returns when the handbrake is released. Fully held, 1.05 *
    // 0.45 leaves 0.47 at the rear.
    w.m_frictionSlip = t.grip * (!isFront && c.handbrake > 0 ? Mathf::Lerp(1.0f, t.handbrakeGrip, c.handbrake) : 1.0f);
    skid = std::max(skid, w.m_raycastInfo.m_isInContact ? 1.0f - w.m_skidInfo : 0.0f);
  }
  skid_ = skid;

  // Anti-roll: the more extended wheel of an axle is pushed down, the other one up.
  for (int axle = 0; axle < 2; ++axle) {
    btWheelInfo& l = vehicle.getWheelInfo(axle * 2);
    btWheelInfo& r = vehicle.getWheelInfo(axle * 2 + 1);
    const float travelL =
        l.m_raycastInfo.m_isInContact ? l.m_raycastInfo.m_suspensionLength / t.suspensionRestLength : 1;
    const float travelR =
        r.m_raycastInfo.m_isInContact ? r.m_raycastInfo.m_suspensionLength / t.suspensionRestLength : 1;
    // Travel is a share of the rest length, and a wheel in the air counts as fully extended. Left
    // at 1 and right at 0.8 with 6000 N gives 1200 N, or 24 N·s over 0.02 s. A wheel off the
    // ground has nothing to push against and gets no impulse.
    const float antiRoll = (travelL - travelR) * t.antiRoll * dt;
    const btVector3 centre = chassis.getCenterOfMassPosition();
    if (l.m_raycastInfo.m_isInContact) chassis.applyImpulse(-up * antiRoll, l.m_raycastInfo.m_hardPointWS - centre);
    if (r.m_raycastInfo.m_isInContact) chassis.applyImpulse(up * antiRoll, r.m_raycastInfo.m_hardPointWS - centre);
  }

  // Needs the wheel settings above and renews the contacts that the grounded test below reads.
  vehicle.updateVehicle(dt);

  // Air drag, downforce and rolling resistance, as impulses since forces set inside the step
  // would be cleared before they act.
  if (speed > 0.01f) {
    const btVector3 dir = velocity / speed;
    btVector3 impulse = -dir * dragCoefficient * speed * speed * dt;
    bool grounded = false;
    for (int i = 0; i < 4; ++i) grounded = grounded || vehicle.getWheelInfo(i).m_raycastInfo.m_isInContact;
    if (grounded) {
      impulse -= up * t.downforce * speed * speed * dt;
      const float rolling = kRollingCoefficient * (t.mass * kG + t.downforce * speed * speed) * dt;
      const float forwardMomentum = std::fabs(forwardSpeed) * t.mass;
      // The cap lets rolling resistance stop the car but not push it the other way. For 1300 kg at
      // 0.002 m/s the momentum is 2.6 N·s, less than the 3.1 N·s that resistance would take in
      // 0.02 s.
      impulse -= forward * (forwardSpeed > 0 ? 1.0f : -1.0f) * std::min(rolling, forwardMomentum);
    }
    chassis.applyCentralImpulse(impulse);
  }
}

}  // namespace kestrova::vehicle_detail
