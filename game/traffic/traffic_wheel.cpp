/*
 * Turns a wheel model from its parent's movement between frames, starting anew at each enabling.
 */
#include "game/traffic/traffic_wheel.h"

namespace kestrova {

void TrafficWheel::Awake() { initRot = transform().localRotation(); }

void TrafficWheel::OnEnable() {
  lastAngle = 0;
  transform().SetLocalRotation(initRot);
  car = transform().parent();
  if (!car) return;
  // Taken anew here, so a move made while disabled adds no spin.
  lastCarRot = car->forward();
  lastCarPos = car->position();
}

void TrafficWheel::Update() {
  if (!car) return;
  const Vector3 position = transform().position();
  transform().RotateAround(position, transform().right(), turnSpeed * Vector3::Distance(car->position(), lastCarPos));
  if (isDirectional) {
    const float angle = Vector3::SignedAngle(lastCarRot, car->forward(), Vector3::up());
    // Only the difference is turned: angles of 2 then 3 degrees give 20, then 10.
    transform().RotateAround(position, car->up(), (angle - lastAngle) * 10);
    lastAngle = angle;
  }
  lastCarRot = car->forward();
  lastCarPos = car->position();
}

}  // namespace kestrova
