/*
 * Computes the drive force from speed, throttle and direction. The constructor derives shift
 * point, final drive, rolling resistance and drag from the tuning; Update then settles the gear
 * and the change timer first, and the engine rpm and force from them. Both the torque curve and
 * the gear list must have at least one entry.
 */
#include "platform/vehicle/drivetrain.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

namespace {
constexpr float kEfficiency = 0.9f;
constexpr float kTwoPi = 6.2831853f;
constexpr float kRollingCoefficient = 0.012f;
}  // namespace

Drivetrain::Drivetrain(const VehicleTuning& tuning) : t_(tuning) {
  // The rpm of peak power sets the shift point and the rpm reached at top speed.
  float bestPower = 0, bestRpm = t_.maxRpm * 0.85f;
  // Power goes with torque times rpm, so the constant factor is left out.
  for (float r = t_.idleRpm; r <= t_.maxRpm; r += 25) {
    const float p = TorqueAt(r) * r;
    if (p > bestPower) bestPower = p, bestRpm = r;
  }
  upRpm_ = std::min(std::max(bestRpm * 1.04f, t_.idleRpm * 1.5f), t_.maxRpm * 0.97f);
  const float topRpm = std::min(bestRpm, t_.maxRpm * 0.95f);
  const float vTop = t_.topSpeed / 3.6f;
  // Solves for the ratio at which top gear turns the engine at topRpm at top speed: 6000 rpm, a
  // 0.35 m wheel, 50 m/s and a gear of 0.8 give 5.5.
  finalDrive_ = topRpm * kTwoPi / 60.0f * t_.wheelRadius / (vTop * t_.gears.back());
  rolling_ = kRollingCoefficient * t_.mass * 9.81f;
  const float forceAtTop = TorqueAt(topRpm) * t_.gears.back() * finalDrive_ * kEfficiency / t_.wheelRadius;
  // Drag takes up the force left at top speed after rolling resistance, so the forces balance
  // there; the floor keeps it positive.
  drag_ = std::max((forceAtTop - rolling_ - t_.downforce * vTop * vTop * kRollingCoefficient) / (vTop * vTop), 0.01f);
  rpm_ = t_.idleRpm;
}

float Drivetrain::TorqueAt(float rpm) const {
  const auto& c = t_.torqueCurve;
  if (rpm >= t_.maxRpm) return 0;
  if (rpm <= c.front().rpm) return c.front().torque;
  // Needs points in rising rpm; interpolates between the two around rpm.
  for (std::size_t i = 1; i < c.size(); ++i)
    if (rpm <= c[i].rpm) {
      const float f = (rpm - c[i - 1].rpm) / (c[i].rpm - c[i - 1].rpm);
      return c[i - 1].torque + (c[i].torque - c[i - 1].torque) * f;
    }
  return c.back().torque;
}

float Drivetrain::Ratio(int gear) const {
  if (gear < 0) return t_.reverseRatio;
  return t_.gears[std::clamp(gear, 1, static_cast<int>(t_.gears.size())) - 1];
}

float Drivetrain::WheelRpm(float speed, int gear) const {
  return std::fabs(speed) / t_.wheelRadius * 60.0f / kTwoPi * Ratio(gear) * finalDrive_;
}

float Drivetrain::Update(float forwardSpeed, float throttle, int direction, float dt) {
  changeTimer_ = std::max(0.0f, changeTimer_ - dt);
  if (direction < 0 && gear_ > 0) gear_ = -1, changeTimer_ = t_.gearChangeTime;
  if (direction > 0 && gear_ < 0) gear_ = 1, changeTimer_ = t_.gearChangeTime;
  const int top = static_cast<int>(t_.gears.size());
  if (gear_ > 0 && changeTimer_ <= 0) {
    const float r = WheelRpm(forwardSpeed, gear_);
    if (r > upRpm_ && gear_ < top) {
      ++gear_;
      changeTimer_ = t_.gearChangeTime;
    } else if (gear_ > 1 && WheelRpm(forwardSpeed, gear_ - 1) < upRpm_ * 0.8f) {
      // The 0.8 leaves a gap between the shift points: at upRpm_ 6000 the car shifts down only
      // once the lower gear would turn below 4800, so it doesn't hunt.
      --gear_;
      changeTimer_ = t_.gearChangeTime;
    }
  }
  const float wheelRpm = WheelRpm(forwardSpeed, gear_);
  // Below idle the clutch slips, so the engine keeps running and still drives.
  const float target = std::max(
      t_.idleRpm + (t_.maxRpm * 0.5f - t_.idleRpm) * std::min(throttle, 1.0f) * (wheelRpm < t_.idleRpm ? 1.0f : 0.0f),
      wheelRpm);
  // Pulling away at full throttle with idle 1000 and limit 7000 shows 3500 rpm, though the force
  // below uses the torque at idle.
  rpm_ = std::min(target, t_.maxRpm);
  if (gearChanging()) return 0;
  float force =
      TorqueAt(std::max(wheelRpm, t_.idleRpm)) * throttle * Ratio(gear_) * finalDrive_ * kEfficiency / t_.wheelRadius;
  if (gear_ < 0) {
    if (-forwardSpeed * 3.6f > t_.reverseTopSpeed) force = 0;
    force = -force;
  }
  return force;
}

}  // namespace kestrova
