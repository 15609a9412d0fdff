/*
 * Assembles a car from a tuning, either on a new object or on an existing one. CreateCar makes and
 * places the object, then hands over to AddCarParts, which takes the collider's shape from
 * ChassisBox.
 */
#include "platform/vehicle/car_factory.h"

#include "platform/physics/layer_mask.h"
#include "platform/vehicle/car_sounds.h"

namespace kestrova {

CarController* CreateCar(const VehicleTuning& tuning, Vector3 position, Quaternion rotation, std::string name) {
  GameObject* car = GameObject::Create(std::move(name));
  car->transform().SetPositionAndRotation(position, rotation);
  return AddCarParts(*car, tuning);
}

// The box's underside sits at 0.6 of the wheel radius: radius 0.35 and height 1 put the bottom at
// 0.21 and the centre at 0.71. Bounds takes half sizes, hence the second factor.
Bounds ChassisBox(const VehicleTuning& tuning) {
  // The chassis clears the ground by a little less than the wheel radius.
  return {{0, tuning.wheelRadius * 0.6f + tuning.chassisSize.y * 0.5f, 0}, tuning.chassisSize * 0.5f};
}

CarController* AddCarParts(GameObject& go, const VehicleTuning& tuning) {
  GameObject* car = &go;
  car->layer = LayerMask::NameToLayer("Car");
  auto* body = car->AddComponent<BoxCollider>();
  const Bounds box = ChassisBox(tuning);
  body->size = box.size();
  body->center = box.center;
  auto* rb = car->AddComponent<Rigidbody>();
  rb->SetMass(tuning.mass);
  rb->SetCenterOfMass({0, tuning.centerOfMassHeight, 0});
  rb->SetAngularDrag(0.1f);
  GameObject* hood = GameObject::Create("Hood Camera");
  hood->transform().SetParent(&car->transform(), false);
  // Level with the top of the chassis box, a tenth of its length along z from the origin.
  hood->transform().SetLocalPosition(
      {0, tuning.chassisSize.y + tuning.wheelRadius * 0.6f, tuning.chassisSize.z * 0.1f});
  auto* controller = car->AddComponent<CarController>(tuning);
  controller->hoodCamera = hood;
  car->AddComponent<CarSounds>();
  return controller;
}

}  // namespace kestrova
