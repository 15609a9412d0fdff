#pragma once
// The Bullet side of a car, one step at a time: wheels placed from the tuning, and the loads of
// a step (drive, brakes and grip per wheel, anti-roll, the raycast vehicle's own update, air
// drag, downforce and rolling resistance). It works on Bullet objects alone, so the same car can
// be driven with or without the engine's objects around it.

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "platform/vehicle/vehicle_tuning.h"

namespace kestrova::vehicle_detail {

// Wheel rays that see solid ground only: not triggers, not the car's own body.
class WheelRaycaster : public btVehicleRaycaster {
 public:
  WheelRaycaster(btCollisionWorld& world, const btRigidBody& own) : world_(world), own_(own) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  btCollisionWorld& world_;
  const btRigidBody& own_;
};

// Suspension and tyre values for Bullet from a tuning.
btRaycastVehicle::btVehicleTuning BulletTuning(const VehicleTuning& t);
// Adds the four wheels (front left, front right, rear left, rear right) so that the car's origin
// sits on the ground at rest; `centerOfMass` is in the car's space, the chassis frame's origin.
void AddWheels(btRaycastVehicle& vehicle, const btRaycastVehicle::btVehicleTuning& tuning, const VehicleTuning& t,
               Vector3 centerOfMass);

// What a step asks of the wheels once the driver's inputs have been read.
struct WheelCommand {
  float driveForce = 0;   // N along the car's forward axis, shared by the driven wheels
  float stop = 0;         // service brake, 0 … 1
  float handbrake = 0;    // 0 … 1
  float steerAngle = 0;   // front wheels, radians
  float brakeAssist = 1;  // 0 … 1
};

class VehicleDynamics {
 public:
  // `dragCoefficient` in N per (m/s)², as the drivetrain derives it from the top speed.
  void Step(btRaycastVehicle& vehicle, btRigidBody& chassis, const VehicleTuning& t, float dragCoefficient,
            const WheelCommand& command, float dt);
  float skid() const { return skid_; }  // 0 grip … 1 sliding, the largest of the wheels

 private:
  float wheelBrake_[4] = {1, 1, 1, 1};  // brake assist factor per wheel
  float skid_ = 0;
};

}  // namespace kestrova::vehicle_detail
