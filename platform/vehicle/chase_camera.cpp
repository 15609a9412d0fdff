/*
 * Moves the camera after the target, once per LateUpdate, by one of three modes. HoodOf decides
 * whether the hood view is available, for the mode switch as well as for the update. Without a
 * target nothing moves.
 */
#include "platform/vehicle/chase_camera.h"

#include <cmath>

#include "platform/scheduling.h"
#include "platform/vehicle/car_controller.h"

namespace kestrova {

Transform* ChaseCamera::HoodOf() const {
  if (!target) return nullptr;
  const CarController* car = target->GetComponent<CarController>();
  return car && car->hoodCamera ? &car->hoodCamera->transform() : nullptr;
}

bool ChaseCamera::HasHoodCamera() const { return HoodOf() != nullptr; }

void ChaseCamera::ChangeCamera() {
  if (cameraMode == CameraMode::TPS && hoodViewAllowed && HasHoodCamera())
    cameraMode = CameraMode::FPS;
  else
    cameraMode = CameraMode::TPS;
}

void ChaseCamera::SetCurrentRotation() {
  if (!target) return;
  const Transform& t = target->transform();
  Vector3 back = t.forward();
  back.y = 0;
  // Points forward, in spite of its name, and is level so that a pitching car doesn't lift or drop
  // the camera. A car standing on its nose has no level direction, hence the fallback.
  back = back.sqrMagnitude() > 1e-6f ? back.normalized() : Vector3::forward();
  transform().SetPosition(t.position() - back * distance + Vector3::up() * height);
  transform().LookAt(t.position() + Vector3::up() * heightOffset);
}

void ChaseCamera::LateUpdate() {
  if (!target) return;
  switch (cameraMode) {
    case CameraMode::CINEMATIC:
      if (cinematicCamera)
        transform().SetPositionAndRotation(cinematicCamera->transform().position(),
                                           cinematicCamera->transform().rotation());
      return;
    case CameraMode::FPS:
      if (Transform* hood = HoodOf()) {
        transform().SetPositionAndRotation(hood->position(), hood->rotation());
        return;
      }
      // The mode itself changes, so the view doesn't return to the hood by itself later.
      cameraMode = CameraMode::TPS;
      [[fallthrough]];
    case CameraMode::TPS: {
      const Transform& t = target->transform();
      Vector3 back = t.forward();
      back.y = 0;
      back = back.sqrMagnitude() > 1e-6f ? back.normalized() : Vector3::forward();
      const Vector3 wanted = t.position() - back * distance + Vector3::up() * height;
      // Smooths alike at different frame rates: with followSpeed 8, one frame of 1/30 s covers 23%
      // of the gap, the same as two of 1/60 s.
      const float k = 1.0f - std::exp(-followSpeed * Time::deltaTime());
      transform().SetPosition(Vector3::LerpUnclamped(transform().position(), wanted, k));
      transform().LookAt(t.position() + Vector3::up() * heightOffset);
    }
  }
}

}  // namespace kestrova
