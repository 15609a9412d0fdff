#pragma once
// The player's camera: follows its target from behind (third person), sits at the car's hood
// camera (hood), or leaves the transform to an animated rig (cinematic). It moves its own
// object's transform in LateUpdate; drawing is the renderer's business.

#include "platform/objects.h"

namespace kestrova {

class ChaseCamera : public Component {
 public:
  enum class CameraMode { TPS, FPS, CINEMATIC };

  Ref<GameObject> target;
  Ref<GameObject> cinematicCamera;  // the rig followed in cinematic mode, if any
  CameraMode cameraMode = CameraMode::TPS;
  float distance = 5.8f;        // m behind the target
  float height = 1.8f;          // m above it
  float heightOffset = 0.8f;    // look-at point above the target's origin
  float followSpeed = 8.0f;     // 1/s, how quickly the camera catches up
  bool hoodViewAllowed = true;  // the hood view may be chosen
  int cameraSwitchCount = 0;    // the view counter the game's camera button advances

  // Next mode in the order third person → hood (when allowed and available) → third person.
  void ChangeCamera();
  bool HasHoodCamera() const;
  // Places the camera behind the target at once, as if it had always followed.
  void SetCurrentRotation();

  void LateUpdate() override;

 private:
  Transform* HoodOf() const;
};

}  // namespace kestrova
