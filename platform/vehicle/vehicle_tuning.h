#pragma once
// One car's handling, read from data/vehicles/<carcode>.json. Units: kg, N·m, rpm, km/h, m,
// degrees. The loader refuses a file that does not parse or holds a value out of range and says
// which file and field.

#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace kestrova {

enum class DriveWheels { Rear, Front, All };

struct TorquePoint {
  float rpm;
  float torque;  // N·m at full throttle
};

struct VehicleTuning {
  std::string carCode = "default";
  float mass = 1300;
  Vector3 chassisSize{1.8f, 1.2f, 4.3f};
  float centerOfMassHeight = 0.35f;  // above the car's origin (the ground under it at rest)
  // Engine and gearbox.
  std::vector<TorquePoint> torqueCurve{{1000, 220}, {3000, 300}, {5000, 320}, {6500, 280}, {7200, 240}};
  float idleRpm = 900;
  float maxRpm = 7200;
  std::vector<float> gears{3.2f, 2.1f, 1.5f, 1.15f, 0.92f, 0.78f};  // forward ratios, first to top
  float reverseRatio = 3.0f;
  float gearChangeTime = 0.25f;  // s without drive while changing
  DriveWheels drive = DriveWheels::Rear;
  float topSpeed = 220;        // km/h reached in top gear at full throttle on the flat
  float reverseTopSpeed = 30;  // km/h
  // Tyres, brakes, steering.
  float grip = 1.05f;               // friction coefficient of the tyres: cornering g on the flat
  float brakeDeceleration = 0.95f;  // full brake in g, before grip limits it
  float handbrakeGrip = 0.45f;      // rear grip factor while the handbrake is held
  float steerAngleLow = 32;         // at standstill
  float steerAngleHigh = 6;         // at steerSpeedHigh and above
  float steerSpeedHigh = 160;       // km/h
  float steerSpeed = 3.5f;          // steering input change per second when driven by the car itself
  // Wheels and suspension.
  float wheelRadius = 0.33f;
  float wheelBase = 2.6f;
  float trackWidth = 1.55f;
  float suspensionRestLength = 0.3f;
  float suspensionStiffness = 40;  // Bullet's spring rate per kg of chassis
  float suspensionDamping = 4.0f;
  float antiRoll = 6000;   // N per unit of travel difference across an axle
  float downforce = 0.9f;  // N per (m/s)²
  // Sounds: clips under the data folder, played on the effects group.
  std::string engineSound = "audio/engine_loop.wav";  // a seamless loop, played at its pitch at idle
  std::string skidSound = "audio/tyre_skid.wav";      // a loop
  std::string crashSound = "audio/crash.wav";         // a one-shot
};

struct VehicleTuningResult {
  std::optional<VehicleTuning> tuning;
  std::string error;  // file and field when refused
};

// Parses a tuning; `source` names the file in messages. Missing fields keep their defaults.
VehicleTuningResult ParseVehicleTuning(const std::string& text, const std::string& source);
VehicleTuningResult LoadVehicleTuning(const std::string& path);
// The tuning of a car code from the data folder: data/vehicles/<code>.json, else "default".
// Refused files are logged as errors; the built-in values are the last fallback.
VehicleTuning TuningForCar(const std::string& carCode);
std::string VehicleDataFolder();

}  // namespace kestrova
