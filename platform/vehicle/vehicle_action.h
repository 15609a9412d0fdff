#pragma once
// Inside the car: the raycast vehicle and the per-step work done at the start of each physics
// step: the driver's inputs become wheel commands for the vehicle's dynamics.

#include "platform/physics/bullet_world.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/drivetrain.h"
#include "platform/vehicle/vehicle_dynamics.h"

namespace kestrova::vehicle_detail {

class VehicleAction : public btActionInterface {
 public:
  VehicleAction(CarController& car, btDynamicsWorld& world, btRigidBody& chassis, physics_detail::BodyRecord& record);
  ~VehicleAction() override;

  void updateAction(btCollisionWorld* world, btScalar dt) override;
  void debugDraw(btIDebugDraw*) override {}

  bool RidesOn(const physics_detail::BodyRecord* r, const btRigidBody* b) const {
    return r == record_ && b == &chassis_;
  }
  btRaycastVehicle& vehicle() { return vehicle_; }
  const Drivetrain& drivetrain() const { return drivetrain_; }
  int direction() const { return direction_; }
  float skid() const { return dynamics_.skid(); }
  void Detach();

 private:
  void SanitizeInputs();
  float SteeringAngle(float speedMs) const;

  CarController& car_;
  btRigidBody& chassis_;
  physics_detail::BodyRecord* record_;
  WheelRaycaster raycaster_;
  btRaycastVehicle::btVehicleTuning bulletTuning_;
  btRaycastVehicle vehicle_;
  Drivetrain drivetrain_;
  VehicleDynamics dynamics_;
  int direction_ = 1;
  float reverseTimer_ = 0;
  float steering_ = 0;  // applied steering input after the rate limit
  bool reportedNonFinite_ = false;
};

}  // namespace kestrova::vehicle_detail
