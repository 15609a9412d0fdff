#pragma once
// Engine and automatic gearbox: from the forward speed and the throttle to a drive force at the
// wheels. The final drive and the air drag are derived from the tuning so that the car reaches
// its authored top speed in top gear, and its power and handling come from the same numbers.

#include "platform/vehicle/vehicle_tuning.h"

namespace kestrova {

class Drivetrain {
 public:
  explicit Drivetrain(const VehicleTuning& tuning);

  // Advances the gearbox by dt and returns the drive force along the car's forward axis, N.
  // forwardSpeed in m/s (negative backwards); direction 1 forward, -1 reverse; throttle ≥ 0.
  float Update(float forwardSpeed, float throttle, int direction, float dt);

  float TorqueAt(float rpm) const;  // full-throttle engine torque, N·m; 0 above the limiter
  float rpm() const { return rpm_; }
  int gear() const { return gear_; }  // -1 reverse, 1 … gear count
  bool gearChanging() const { return changeTimer_ > 0; }
  float finalDrive() const { return finalDrive_; }
  float dragCoefficient() const { return drag_; }       // N per (m/s)²
  float rollingResistance() const { return rolling_; }  // N
  float shiftUpRpm() const { return upRpm_; }

 private:
  float WheelRpm(float speed, int gear) const;
  float Ratio(int gear) const;

  VehicleTuning t_;
  float finalDrive_ = 3.5f, drag_ = 0.4f, rolling_ = 0, upRpm_ = 6500;
  float rpm_ = 0, changeTimer_ = 0;
  int gear_ = 1;
};

}  // namespace kestrova
