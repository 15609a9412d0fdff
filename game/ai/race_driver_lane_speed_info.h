#pragma once
// What an AI driver learns from its sensors during one physics step: the nearest car ahead on
// each lane and the average speed of the cars around it.

#include <array>

#include "platform/objects.h"

namespace kestrova {

class Collider;

class RaceDriverLaneSpeedInfo {
 public:
  static constexpr int kLanes = 5;
  std::array<float, kLanes> Distance{};  // m to the nearest surveyed car per lane; +inf when none
  std::array<float, kLanes> Speed{};     // km/h of that car along the AI's heading, >= 0; +inf when none
  int CarCount = 0;                      // reports from cars within 200 m
  float CarSpeedSum = 0;                 // km/h

  void Clear();
};

// One sensor report slot. Nothing fills them; they are emptied every step.
class RaceDriverAIThreatInfo {
 public:
  Ref<GameObject> tiGameObject;
  Ref<Collider> tiCollider;
  Vector3 tiContact;
  float tiDistance = 0;
  Ref<Collider> tiTrigger;
  Ref<GameObject> tiClosestFrontSpaceObject;
  float tiClosestFrontSpaceObjectLocalZ = 0;
};

}  // namespace kestrova
