#pragma once
// On-screen driving controls in screen pixels (origin bottom left), read from the engine's
// touches: buttons whose input ramps while held and released, a steering wheel turned by a
// finger, and tilt steering from the device's acceleration. TouchController feeds every car
// the player may drive and that no outside controller drives.

#include "platform/input.h"
#include "platform/objects.h"

namespace kestrova {

class CarController;

class TouchButton : public Component {
 public:
  Rect rect;                  // screen area that presses the button
  bool detectTouches = true;  // false when another component sets `pressing`
  bool pressing = false;
  float input = 0;            // 0 … 1
  float rampUp = 3.0f;        // per second, times the touch sensitivity
  float rampDown = 5.0f;

  void Update() override;
};

class SteeringWheel : public Component {
 public:
  Vector2 center;                 // pixels
  float radius = 120;             // pixels
  float maximumSteeringAngle = 200;  // degrees of wheel for full lock
  float releaseSpeed = 400;       // degrees per second back to the centre
  float multiplier = 1;           // set from the player's steering sensitivity
  float wheelAngle = 0;           // degrees, positive clockwise (right)
  float input = 0;                // -1 … 1
  bool held() const { return fingerId_ >= 0; }

  void Update() override;

 private:
  int fingerId_ = -1;
  float lastFingerAngle_ = 0;
};

// Steering from sideways tilt, -1 … 1.
float TiltSteering();

class TouchController : public Component {
 public:
  Ref<TouchButton> gas, brake, left, right, handbrake;
  Ref<SteeringWheel> wheel;
  void FixedUpdate() override;
};

}  // namespace kestrova
