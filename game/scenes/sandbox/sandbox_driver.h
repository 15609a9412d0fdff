#pragma once
// The player's hands in the sandbox: keys, gamepad buttons and the device tilt become the
// car's throttle, brake, steering and handbrake. With `autopilot` the car follows the loop
// itself, varying its pace and line with the seeded random source so that a seed repeats a run.

#include "platform/objects.h"

namespace kestrova {

class CarController;
class WaypointDriver;

class SandboxDriver : public Component {
 public:
  bool autopilot = false;
  float tiltSteering = 1.6f;  // steering per g of sideways tilt

  void Start() override;
  void FixedUpdate() override;

 private:
  Ref<CarController> car_;
  Ref<WaypointDriver> pilot_;
  float nextChange_ = 0;
};

// Keeps a car model's wheels and brake lights in step with the car underneath it.
class CarVisualSync : public Component {
 public:
  void LateUpdate() override;
};

// The speed and gear readout of the player's car.
class SandboxHud : public Component {
 public:
  void Start() override;
  void LateUpdate() override;

 private:
  Ref<GameObject> text_;
};

}  // namespace kestrova
