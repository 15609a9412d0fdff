/*
 * Runs one physics step of a car from the driver's side. Each updateAction zeroes broken inputs,
 * settles the direction of travel, and only then maps the two pedals to drive and stop. The
 * drivetrain turns the drive pedal into a force, the steering input is rate limited and becomes an
 * angle, and all of it goes to the dynamics as one wheel command. Direction, reverse timer and
 * applied steering carry over between steps.
 */
#include "platform/vehicle/vehicle_action.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/vehicle/vehicle_settings.h"

namespace kestrova::vehicle_detail {

namespace {

constexpr float kG = 9.81f;
constexpr float kStandstill = 0.5f;    // m/s
constexpr float kReverseHold = 0.25f;  // s of brake at standstill before reversing

}  // namespace

// Members are built in the order of their declaration, so the raycaster and the Bullet tuning
// exist before the vehicle that takes them.
VehicleAction::VehicleAction(CarController& car, btDynamicsWorld& world, btRigidBody& chassis,
                             physics_detail::BodyRecord& record)
    : car_(car),
      chassis_(chassis),
      record_(&record),
      raycaster_(world, chassis),
      bulletTuning_(BulletTuning(car.tuning())),
      vehicle_(bulletTuning_, &chassis, &raycaster_),
      drivetrain_(car.tuning()) {
  // Bullet puts resting bodies to sleep; a parked car has to stay awake to answer the next
  // throttle input.
  chassis.setActivationState(DISABLE_DEACTIVATION);
  // The connection points are in the chassis frame, whose origin is the centre of mass.
  AddWheels(vehicle_, bulletTuning_, car.tuning(), car.GetComponent<Rigidbody>()->centerOfMass());
}

VehicleAction::~VehicleAction() = default;

// With no record, updateAction returns at once, so the car gets no more wheel commands.
void VehicleAction::Detach() { record_ = nullptr; }

// The zero is written back into the car's own fields, and only the first bad value is logged,
// since the step would otherwise repeat the message.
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

// The lock shrinks with speed: with the default tuning, 80 km/h is half of steerSpeedHigh, which
// gives (32 + 6) / 2 = 19 degrees.
float VehicleAction::SteeringAngle(float speedMs) const {
  const VehicleTuning& t = car_.tuning();
  const float kmh = std::fabs(speedMs) * 3.6f;
  float maxDeg = Mathf::Lerp(t.steerAngleLow, t.steerAngleHigh, kmh / t.steerSpeedHigh);
  // The assist keeps the demanded lateral acceleration within the tyres' grip (plus a margin).
  const float v2 = speedMs * speedMs;
  // Below 1 m/s the division by v2 would blow up, and grip sets no useful limit there. At 20 m/s
  // the defaults give atan(2.6 * 1.05 * 9.81 * 1.15 / 400), about 4.4 degrees, against 20.3 from
  // speed alone. The min keeps the assist from ever widening the lock.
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
  const float forwardSpeed = chassis_.getLinearVelocity().dot(chassis_.getWorldTransform().getBasis().getColumn(2));

  float throttle = Mathf::Clamp(car_.throttleInput, 0.0f, 1.5f);
  float brake = Mathf::Clamp01(car_.brakeInput);
  float handbrake = Mathf::Clamp01(car_.handbrakeInput);
  const float steerTarget = Mathf::Clamp(car_.steerInput, -1.0f, 1.0f);
  if (!car_.canControl) throttle = 0, brake = 1, handbrake = 0;

  // Automatic reverse: brake held at a standstill selects reverse; throttle selects forward.
  const bool autoReverse = VehicleSettings::Get().autoReverse;
  // One step that breaks the hold restarts the timer; at 0.02 s a step, reversing takes 13 steps
  // in a row. In reverse, throttle first acts as the brake, and forward is selected once the car
  // rolls back slower than 0.5 m/s.
  if (direction_ > 0) {
    const bool holding =
        autoReverse && car_.canControl && brake > 0.1f && throttle < 0.05f && std::fabs(forwardSpeed) < kStandstill;
    reverseTimer_ = holding ? reverseTimer_ + dt : 0;
    if (reverseTimer_ >= kReverseHold) direction_ = -1, reverseTimer_ = 0;
  } else if ((throttle > 0.1f && forwardSpeed > -kStandstill) ||
             (!autoReverse && std::fabs(forwardSpeed) < kStandstill)) {
    direction_ = 1;
  }
  // In reverse the brake pedal drives backwards and the throttle brakes.
  const float drive = direction_ > 0 ? throttle : brake;
  // Throttle may be as high as 1.5 as drive, but as a brake it is cut to 1.
  const float stop = direction_ > 0 ? brake : Mathf::Clamp01(throttle);

  const float force = drivetrain_.Update(forwardSpeed, drive, direction_, dt);
  // At the default 3.5 per second, centre to full lock takes about 0.29 s.
  steering_ = Mathf::MoveTowards(steering_, steerTarget, t.steerSpeed * dt);
  const float angle = SteeringAngle(forwardSpeed);

  dynamics_.Step(vehicle_, chassis_, t, drivetrain_.dragCoefficient(),
                 WheelCommand{force, stop, handbrake, angle, car_.brakeAssist}, dt);
}

}  // namespace kestrova::vehicle_detail
