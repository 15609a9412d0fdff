#pragma once
// A drivable car from a tuning: the root carries the Rigidbody, the chassis BoxCollider (on the
// "Car" layer), the CarController and its CarSounds; a "Hood Camera" child marks the hood view.

#include <string>

#include "platform/vehicle/car_controller.h"

namespace kestrova {

CarController* CreateCar(const VehicleTuning& tuning, Vector3 position, Quaternion rotation = {},
                         std::string name = "Car");
// The chassis collider's box in the car's frame: the physics' and the car models' (the models
// carry it so that an artist sees the box the car drives with).
Bounds ChassisBox(const VehicleTuning& tuning);
// The same parts on an existing object (a template's root), which keeps its name and pose.
CarController* AddCarParts(GameObject& car, const VehicleTuning& tuning);

}  // namespace kestrova
