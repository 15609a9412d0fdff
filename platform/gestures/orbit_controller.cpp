/*
 * Each LateUpdate turns the frame's touches or mouse into a turning speed and a new distance, adds
 * the speed to yaw and pitch, and places the orbiter from those values. Yaw, pitch and distance
 * are the real state: the orbiter's position is only written from them, except in ResetAngles,
 * which reads it back. Gestures must be read before the angles advance, and Apply must come last,
 * or the view lags a frame behind the finger.
 */
#include "platform/gestures/orbit_controller.h"

#include <cmath>

#include "platform/input.h"
#include "platform/math.h"
#include "platform/scheduling.h"
#include "platform/ui/event_system.h"

namespace kestrova {

Transform& OrbitController::orbiterTransform() { return orbiter ? orbiter->transform() : transform(); }

Vector3 OrbitController::pivot() const {
  return orbitTarget ? orbitTarget->transform().position() + targetOffset : targetOffset;
}

void OrbitController::ResetAngles() {
  horizontalPanSpeed = verticalPanSpeed = 0;
  Vector3 away = orbiterTransform().position() - pivot();
  float length = away.magnitude();
  // At the pivot itself there is no direction to measure, so the old angles and distance stay and
  // the division below is avoided.
  if (length < 1e-4f) return;
  Vector3 look = away * (-1.0f / length);
  yaw_ = std::atan2(look.x, look.z) * Mathf::Rad2Deg;
  // The inner clamp keeps rounding from pushing asin out of its domain, which would give NaN.
  pitch_ = Mathf::Clamp(std::asin(Mathf::Clamp(-look.y, -1.0f, 1.0f)) * Mathf::Rad2Deg, minPitch, maxPitch);
  distance_ = Mathf::Clamp(length, minDistance, maxDistance);
}

void OrbitController::Apply() {
  Quaternion turn = Quaternion::Euler(pitch_, yaw_, 0);
  Vector3 at = pivot();
  Transform& t = orbiterTransform();
  t.SetPosition(at + turn * Vector3{0, 0, -distance_});
  t.SetRotation(turn);
}

void OrbitController::ReadGestures(float dt) {
  Vector2 drag;
  float zoom = 1;  // distance multiplier
  const auto& touches = Input::touches();
  if (touches.size() >= 2) {
    float span = (touches[0].position - touches[1].position).magnitude();
    // Fingers spreading from 100 to 200 pixels give 0.5, halving the distance. The first pinch
    // frame only records the span.
    if (lastPinch_ > 0 && span > 1) zoom = lastPinch_ / span;
    lastPinch_ = span;
    // The finger left after a pinch cannot turn the view until a new press begins.
    dragging_ = false;
  } else {
    lastPinch_ = 0;
    Vector2 mouse = static_cast<Vector2>(Input::mousePosition());
    if (touches.size() == 1) {
      const Touch& touch = touches[0];
      if (touch.phase == TouchPhase::Began) dragging_ = !ui::IsPointerOverUI(touch.position);
      if (dragging_ && touch.phase == TouchPhase::Moved) drag = touch.deltaPosition;
      if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) dragging_ = false;
    } else {
      if (Input::GetMouseButtonDown(0)) dragging_ = !ui::IsPointerOverUI(mouse);
      if (dragging_ && Input::GetMouseButton(0)) drag = mouse - lastMouse_;
      if (!Input::GetMouseButton(0)) dragging_ = false;
    }
    lastMouse_ = mouse;
    float wheel = Input::mouseScrollDelta();
    if (wheel != 0 && !ui::IsPointerOverUI(mouse)) zoom *= std::pow(1 - zoomPerWheelStep, wheel);
  }
  distance_ = Mathf::Clamp(distance_ * zoom, minDistance, maxDistance);
  // Dividing by dt here and multiplying by it in LateUpdate makes 10 pixels turn 3 degrees at any
  // frame rate.
  if (dragging_ && dt > 0) {
    // The spin follows the finger while it is down and keeps its last speed when it lifts.
    horizontalPanSpeed = drag.x * degreesPerPixel / dt;
    verticalPanSpeed = -drag.y * degreesPerPixel / dt;
  }
}

void OrbitController::LateUpdate() {
  if (!orbitTarget) return;
  float dt = Time::deltaTime();
  ReadGestures(dt);
  yaw_ = Mathf::Repeat(yaw_ + horizontalPanSpeed * dt, 360);
  pitch_ = Mathf::Clamp(pitch_ + verticalPanSpeed * dt, minPitch, maxPitch);
  if (!dragging_) {
    // Exponential decay is independent of the frame rate: with damping 5, about 61% of the speed
    // remains after 0.1 s.
    float keep = std::exp(-damping * dt);
    horizontalPanSpeed *= keep;
    verticalPanSpeed *= keep;
  }
  Apply();
}

}  // namespace kestrova
