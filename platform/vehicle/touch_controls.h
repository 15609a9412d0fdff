#pragma once
// On-screen driving controls as interface components: each sits on an object with a rect
// transform and a graphic under a canvas, and the event system's hit test presses it. Buttons
// ramp their input while held and released; the steering wheel turns with the finger that
// grabbed it; tilt steering reads the device's acceleration. TouchController feeds every car
// the player may drive and that no outside controller drives.

#include <vector>

#include "platform/input.h"
#include "platform/objects.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer_events.h"

namespace kestrova {

class CarController;

class TouchButton : public Component, public ui::IPointerDownHandler, public ui::IPointerUpHandler {
 public:
  bool pressing = false;  // held by a pointer; another component may set it too
  float input = 0;        // 0 … 1
  float rampUp = 3.0f;    // per second, times the touch sensitivity
  float rampDown = 5.0f;

  void OnPointerDown(ui::PointerEventData& eventData) override;
  void OnPointerUp(ui::PointerEventData& eventData) override;
  void OnDisable() override;
  void Update() override;

 private:
  std::vector<int> pointers_;  // the fingers (or -1, the mouse) holding it
};

// A round wheel in its rectangle: a press inside the circle grabs it, and turning that pointer
// around the centre turns the wheel; released, it returns to the centre.
class SteeringWheel : public Component,
                      public ui::IPointerDownHandler,
                      public ui::IDragHandler,
                      public ui::IPointerUpHandler {
 public:
  float maximumSteeringAngle = 200;  // degrees of wheel for full lock
  float releaseSpeed = 400;          // degrees per second back to the centre
  float multiplier = 1;              // set from the player's steering sensitivity
  float wheelAngle = 0;              // degrees, positive clockwise (right)
  float input = 0;                   // -1 … 1
  bool held() const { return held_; }

  Vector2 center() const;  // screen pixels
  float radius() const;    // screen pixels: half the rectangle's smaller side

  void OnPointerDown(ui::PointerEventData& eventData) override;
  void OnDrag(ui::PointerEventData& eventData) override;
  void OnPointerUp(ui::PointerEventData& eventData) override;
  void OnDisable() override;
  void Update() override;

 private:
  bool held_ = false;
  int pointerId_ = 0;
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

// The driving controls laid out on `canvas` for a 1280 × 720 reference screen: steering buttons
// (or the wheel) bottom left, brake and gas bottom right, the handbrake above the brake. Each
// control is an object with a rect transform and an image, so that touches on it press it.
TouchController* CreateTouchControls(ui::Canvas& canvas);

}  // namespace kestrova
