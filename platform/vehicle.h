#pragma once
// The vehicle simulation: cars over Bullet's raycast vehicle with our engine and gearbox,
// car sounds, global settings and the player registry, the chase camera, touch controls and the
// waypoint driver.
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/car_factory.h"
#include "platform/vehicle/car_sounds.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/drivetrain.h"
#include "platform/vehicle/touch_controls.h"
#include "platform/vehicle/vehicle_settings.h"
#include "platform/vehicle/vehicle_tuning.h"
#include "platform/vehicle/waypoint_driver.h"
