#include "platform/vehicle/touch_controls.h"

#include <cmath>

#include "platform/scheduling.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/vehicle_settings.h"

namespace kestrova {

void TouchButton::Update() {
  if (detectTouches) {
    pressing = false;
    for (const Touch& t : Input::touches())
      if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled && rect.Contains(t.position)) pressing = true;
  }
  const float sensitivity = VehicleSettings::Get().touchSensitivity;
  const float dt = Time::deltaTime();
  input = Mathf::MoveTowards(input, pressing ? 1.0f : 0.0f, (pressing ? rampUp : rampDown) * sensitivity * dt);
}

namespace {
float AngleOf(Vector2 from, Vector2 p) { return std::atan2(p.y - from.y, p.x - from.x) * Mathf::Rad2Deg; }
}  // namespace

void SteeringWheel::Update() {
  const Touch* finger = nullptr;
  for (const Touch& t : Input::touches()) {
    if (fingerId_ < 0 && t.phase == TouchPhase::Began && Vector2::Distance(t.position, center) <= radius) {
      fingerId_ = t.fingerId;
      lastFingerAngle_ = AngleOf(center, t.position);
    }
    if (t.fingerId == fingerId_) finger = &t;
  }
  if (finger && finger->phase != TouchPhase::Ended && finger->phase != TouchPhase::Canceled) {
    // Turning the finger clockwise around the centre turns the wheel right.
    const float a = AngleOf(center, finger->position);
    wheelAngle = Mathf::Clamp(wheelAngle - Mathf::DeltaAngle(lastFingerAngle_, a), -maximumSteeringAngle, maximumSteeringAngle);
    lastFingerAngle_ = a;
  } else {
    fingerId_ = -1;
    wheelAngle = Mathf::MoveTowards(wheelAngle, 0, releaseSpeed * Time::deltaTime());
  }
  input = Mathf::Clamp(wheelAngle / maximumSteeringAngle * multiplier, -1.0f, 1.0f);
}

float TiltSteering() {
  return Mathf::Clamp(Input::acceleration().x * VehicleSettings::Get().tiltSensitivity, -1.0f, 1.0f);
}

void TouchController::FixedUpdate() {
  using MC = VehicleSettings::MobileController;
  const MC kind = VehicleSettings::Get().mobileController;
  auto value = [](const Ref<TouchButton>& b) { return b ? b->input : 0.0f; };
  float steer = 0;
  if (kind == MC::TouchScreen) steer = value(right) - value(left);
  if (kind == MC::SteeringWheel && wheel) steer = wheel->input;
  if (kind == MC::Gyro) steer = TiltSteering();
  for (CarController* car : GameObject::FindObjectsOfType<CarController>()) {
    if (!car->canControl || car->externalController) continue;
    car->throttleInput = value(gas);
    car->brakeInput = value(brake);
    car->handbrakeInput = value(handbrake);
    car->steerInput = Mathf::Clamp(steer, -1.0f, 1.0f);
  }
}

}  // namespace kestrova
