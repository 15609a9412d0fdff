#include "platform/vehicle/vehicle_action.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/vehicle/vehicle_settings.h"

namespace kestrova::vehicle_detail {

using physics_detail::FromBt;
using physics_detail::ToBt;

namespace {

constexpr float kG = 9.81f;
constexpr float kStandstill = 0.5f;  // m/s
constexpr float kReverseHold = 0.25f;  // s of brake at standstill before reversing

struct GroundRay : btCollisionWorld::ClosestRayResultCallback {
  const btRigidBody& own;
  GroundRay(const btVector3& f, const btVector3& t, const btRigidBody& o) : ClosestRayResultCallback(f, t), own(o) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == &own || !o->hasContactResponse()) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
};

}  // namespace

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  GroundRay ray(from, to, own_);
  ray.m_collisionFilterGroup = own_.getBroadphaseProxy() ? own_.getBroadphaseProxy()->m_collisionFilterGroup : 1;
  ray.m_collisionFilterMask = own_.getBroadphaseProxy() ? own_.getBroadphaseProxy()->m_collisionFilterMask : -1;
  world_.rayTest(from, to, ray);
  if (!ray.hasHit()) return nullptr;
  result.m_hitPointInWorld = ray.m_hitPointWorld;
  result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
  result.m_distFraction = ray.m_closestHitFraction;
  return const_cast<btCollisionObject*>(ray.m_collisionObject);
}

VehicleAction::VehicleAction(CarController& car, btDynamicsWorld& world, btRigidBody& chassis,
                             physics_detail::BodyRecord& record)
    : car_(car),
      chassis_(chassis),
      record_(&record),
      raycaster_(world, chassis),
      vehicle_(bulletTuning_, &chassis, &raycaster_),
      drivetrain_(car.tuning()) {
  const VehicleTuning& t = car.tuning();
  chassis.setActivationState(DISABLE_DEACTIVATION);
  vehicle_.setCoordinateSystem(0, 1, 2);
  bulletTuning_.m_suspensionStiffness = t.suspensionStiffness;
  bulletTuning_.m_suspensionCompression = t.suspensionDamping * 0.8f;
  bulletTuning_.m_suspensionDamping = t.suspensionDamping;
  bulletTuning_.m_maxSuspensionTravelCm = t.suspensionRestLength * 100 * 1.5f;
  bulletTuning_.m_frictionSlip = t.grip;
  bulletTuning_.m_maxSuspensionForce = t.mass * kG * 4;
  // The connection points are in the chassis frame, whose origin is the centre of mass.
  const Vector3 com = car.GetComponent<Rigidbody>()->centerOfMass();
  const float staticCompression = kG / (4 * t.suspensionStiffness);
  const float y = t.wheelRadius + t.suspensionRestLength - staticCompression;
  const float hx = t.trackWidth * 0.5f, hz = t.wheelBase * 0.5f;
  const Vector3 corners[4] = {{-hx, y, hz}, {hx, y, hz}, {-hx, y, -hz}, {hx, y, -hz}};
  for (int i = 0; i < 4; ++i) {
    btWheelInfo& w = vehicle_.addWheel(ToBt(corners[i] - com), {0, -1, 0}, {-1, 0, 0}, t.suspensionRestLength,
                                       t.wheelRadius, bulletTuning_, i < 2);
    w.m_rollInfluence = 0.1f;
  }
  vehicle_.resetSuspension();
}

VehicleAction::~VehicleAction() = default;

void VehicleAction::Detach() { record_ = nullptr; }

void VehicleAction::SanitizeInputs() {
  float* inputs[4] = {&car_.throttleInput, &car_.brakeInput, &car_.steerInput, &car_.handbrakeInput};
  for (float* v : inputs)
    if (!std::isfinite(*v)) {
      if (!reportedNonFinite_) {
        reportedNonFinite_ = true;
        Log::Error("CarController on " + car_.gameObject().name + ": a non-finite input was replaced by 0");
      }
      *v = 0;
    }
}

float VehicleAction::SteeringAngle(float speedMs) const {
  const VehicleTuning& t = car_.tuning();
  const float kmh = std::fabs(speedMs) * 3.6f;
  float maxDeg = Mathf::Lerp(t.steerAngleLow, t.steerAngleHigh, kmh / t.steerSpeedHigh);
  // The assist keeps the demanded lateral acceleration within the tyres' grip (plus a margin).
  const float v2 = speedMs * speedMs;
  if (car_.steerAssist > 0 && v2 > 1) {
    const float gripDeg = std::atan(t.wheelBase * t.grip * kG * 1.15f / v2) * Mathf::Rad2Deg;
    maxDeg = Mathf::Lerp(maxDeg, std::min(maxDeg, gripDeg), Mathf::Clamp01(car_.steerAssist));
  }
  return steering_ * maxDeg * Mathf::Deg2Rad;
}

void VehicleAction::updateAction(btCollisionWorld*, btScalar dt) {
  if (!record_) return;
  SanitizeInputs();
  const VehicleTuning& t = car_.tuning();
  const btTransform& frame = chassis_.getWorldTransform();
  const btVector3 forward = frame.getBasis().getColumn(2);
  const btVector3 up = frame.getBasis().getColumn(1);
  const btVector3 velocity = chassis_.getLinearVelocity();
  const float forwardSpeed = velocity.dot(forward);
  const float speed = velocity.length();

  float throttle = Mathf::Clamp(car_.throttleInput, 0.0f, 1.5f);
  float brake = Mathf::Clamp01(car_.brakeInput);
  float handbrake = Mathf::Clamp01(car_.handbrakeInput);
  const float steerTarget = Mathf::Clamp(car_.steerInput, -1.0f, 1.0f);
  if (!car_.canControl) throttle = 0, brake = 1, handbrake = 0;

  // Automatic reverse: brake held at a standstill selects reverse; throttle selects forward.
  const bool autoReverse = VehicleSettings::Get().autoReverse;
  if (direction_ > 0) {
    const bool holding = autoReverse && car_.canControl && brake > 0.1f && throttle < 0.05f && std::fabs(forwardSpeed) < kStandstill;
    reverseTimer_ = holding ? reverseTimer_ + dt : 0;
    if (reverseTimer_ >= kReverseHold) direction_ = -1, reverseTimer_ = 0;
  } else if ((throttle > 0.1f && forwardSpeed > -kStandstill) || (!autoReverse && std::fabs(forwardSpeed) < kStandstill)) {
    direction_ = 1;
  }
  // In reverse the brake pedal drives backwards and the throttle brakes.
  const float drive = direction_ > 0 ? throttle : brake;
  const float stop = direction_ > 0 ? brake : Mathf::Clamp01(throttle);

  const float force = drivetrain_.Update(forwardSpeed, drive, direction_, dt);
  steering_ = Mathf::MoveTowards(steering_, steerTarget, t.steerSpeed * dt);
  const float angle = SteeringAngle(forwardSpeed);

  const bool front = t.drive != DriveWheels::Rear, rear = t.drive != DriveWheels::Front;
  const int driven = (front ? 2 : 0) + (rear ? 2 : 0);
  const float brakePerWheel = stop * t.brakeDeceleration * t.mass * kG / 4;
  float skid = 0;
  for (int i = 0; i < 4; ++i) {
    btWheelInfo& w = vehicle_.getWheelInfo(i);
    const bool isFront = i < 2;
    if (isFront) vehicle_.setSteeringValue(angle, i);
    // Brake assist: a wheel that slid last step gets less brake until it grips again.
    if (w.m_skidInfo < 0.9f && stop > 0) wheelBrake_[i] = std::max(0.3f, wheelBrake_[i] - Mathf::Clamp01(car_.brakeAssist) * 0.25f);
    else wheelBrake_[i] = std::min(1.0f, wheelBrake_[i] + 0.1f);
    float wheelBrake = brakePerWheel * wheelBrake_[i];
    if (!isFront && handbrake > 0) wheelBrake = std::max(wheelBrake, handbrake * t.mass * kG * 0.5f);
    const bool drives = (isFront && front) || (!isFront && rear);
    const float engine = drives && wheelBrake <= 0 ? force / driven : 0;
    vehicle_.applyEngineForce(engine, i);
    // Bullet takes the brake as the most impulse rolling friction may apply this step.
    vehicle_.setBrake(wheelBrake * dt, i);
    w.m_frictionSlip = t.grip * (!isFront && handbrake > 0 ? Mathf::Lerp(1.0f, t.handbrakeGrip, handbrake) : 1.0f);
    skid = std::max(skid, w.m_raycastInfo.m_isInContact ? 1.0f - w.m_skidInfo : 0.0f);
  }
  skid_ = skid;

  // Anti-roll: the more extended wheel of an axle is pushed down, the other one up.
  for (int axle = 0; axle < 2; ++axle) {
    btWheelInfo& l = vehicle_.getWheelInfo(axle * 2);
    btWheelInfo& r = vehicle_.getWheelInfo(axle * 2 + 1);
    const float travelL = l.m_raycastInfo.m_isInContact ? l.m_raycastInfo.m_suspensionLength / t.suspensionRestLength : 1;
    const float travelR = r.m_raycastInfo.m_isInContact ? r.m_raycastInfo.m_suspensionLength / t.suspensionRestLength : 1;
    const float antiRoll = (travelL - travelR) * t.antiRoll * dt;
    const btVector3 centre = chassis_.getCenterOfMassPosition();
    if (l.m_raycastInfo.m_isInContact) chassis_.applyImpulse(-up * antiRoll, l.m_raycastInfo.m_hardPointWS - centre);
    if (r.m_raycastInfo.m_isInContact) chassis_.applyImpulse(up * antiRoll, r.m_raycastInfo.m_hardPointWS - centre);
  }

  vehicle_.updateVehicle(dt);

  // Air drag, downforce and rolling resistance, as impulses since forces set inside the step
  // would be cleared before they act.
  if (speed > 0.01f) {
    const btVector3 dir = velocity / speed;
    btVector3 impulse = -dir * drivetrain_.dragCoefficient() * speed * speed * dt;
    bool grounded = false;
    for (int i = 0; i < 4; ++i) grounded = grounded || vehicle_.getWheelInfo(i).m_raycastInfo.m_isInContact;
    if (grounded) {
      impulse -= up * t.downforce * speed * speed * dt;
      const float rolling = 0.012f * (t.mass * kG + t.downforce * speed * speed) * dt;
      const float forwardMomentum = std::fabs(forwardSpeed) * t.mass;
      impulse -= forward * (forwardSpeed > 0 ? 1.0f : -1.0f) * std::min(rolling, forwardMomentum);
    }
    chassis_.applyCentralImpulse(impulse);
  }
}

}  // namespace kestrova::vehicle_detail
