#pragma once
// Spins a wheel model by the distance its car travels and, for a steered wheel, turns it by
// ten times the car's heading change of the last frame; for cars moved without physics.

#include "platform/objects.h"

namespace kestrova {

class TrafficWheel : public Component {
 public:
  float turnSpeed = 0;  // degrees of spin per metre travelled
  bool isDirectional = false;
  Transform* car = nullptr;  // the parent transform, taken when enabled (valid while it is)
  Vector3 lastCarPos;
  Vector3 lastCarRot;  // the car's forward direction last frame
  Quaternion initRot;
  float lastAngle = 0;  // degrees

  void Awake() override;
  void OnEnable() override;
  void Update() override;
};

}  // namespace kestrova
