/*
 * Holds the process-wide driving settings and links the player's car with the chase camera. Car
 * and camera may be registered in either order, as each setter points the camera at the car once
 * both are known.
 */
#include "platform/vehicle/vehicle_settings.h"

#include "platform/physics/physics_world.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/chase_camera.h"

namespace kestrova {

VehicleSettings& VehicleSettings::Get() {
  static VehicleSettings settings;
  return settings;
}

// Listeners on the two events stay subscribed.
void VehicleSettings::Reset() {
  controllerType = ControllerType::Keyboard;
  mobileController = MobileController::TouchScreen;
  units = Units::KMH;
  touchSensitivity = 1.0f;
  tiltSensitivity = 1.5f;
  steeringWheelSensitivity = 1.0f;
  autoReverse = true;
  effectsGroup = nullptr;
  gravity_ = {0, -9.81f, 0};
  activePlayerVehicle.reset();
  activePlayerCamera.reset();
  activePlayerCanvas.reset();
}

void VehicleSettings::SetGravity(Vector3 g) {
  // One bad component rejects the whole vector and keeps the previous gravity.
  if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) return;
  gravity_ = g;
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetGravity(g);
}

void VehicleSettings::SetMobileController(int stored) {
  // The range check comes before the cast, so 3 selects SteeringWheel while 0 or 9 gives
  // TouchScreen.
  mobileController = stored >= 1 && stored <= 5 ? static_cast<MobileController>(stored) : MobileController::TouchScreen;
}

void VehicleSettings::SetActivePlayerVehicle(CarController* car) {
  activePlayerVehicle = car;
  if (activePlayerCamera && car) activePlayerCamera->target = &car->gameObject();
  // Raised last, so listeners already see the new car registered and the camera on it. Passing
  // null clears the registration without an event.
  if (car) onPlayerSpawned.Invoke(*car);
}

void VehicleSettings::SetActivePlayerCamera(ChaseCamera* camera) {
  activePlayerCamera = camera;
  if (camera && activePlayerVehicle) camera->target = &activePlayerVehicle->gameObject();
}

}  // namespace kestrova
