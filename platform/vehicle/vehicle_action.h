#pragma once
// Inside the car: the raycast vehicle and the per-step work done within Bullet's step.

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "platform/physics/bullet_world.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/drivetrain.h"

namespace kestrova::vehicle_detail {

// Wheel rays that see solid ground only: not triggers, not the car's own body.
class WheelRaycaster : public btVehicleRaycaster {
 public:
  WheelRaycaster(btDynamicsWorld& world, const btRigidBody& own) : world_(world), own_(own) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  btDynamicsWorld& world_;
  const btRigidBody& own_;
};

class VehicleAction : public btActionInterface {
 public:
  VehicleAction(CarController& car, btDynamicsWorld& world, btRigidBody& chassis, physics_detail::BodyRecord& record);
  ~VehicleAction() override;

  void updateAction(btCollisionWorld* world, btScalar dt) override;
  void debugDraw(btIDebugDraw*) override {}

  bool RidesOn(const physics_detail::BodyRecord* r, const btRigidBody* b) const { return r == record_ && b == &chassis_; }
  btRaycastVehicle& vehicle() { return vehicle_; }
  const Drivetrain& drivetrain() const { return drivetrain_; }
  int direction() const { return direction_; }
  float skid() const { return skid_; }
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
  int direction_ = 1;
  float reverseTimer_ = 0;
  float steering_ = 0;  // applied steering input after the rate limit
  float skid_ = 0;
  float wheelBrake_[4] = {1, 1, 1, 1};  // brake assist factor per wheel
  bool reportedNonFinite_ = false;
};

}  // namespace kestrova::vehicle_detail
