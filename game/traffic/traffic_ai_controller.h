#pragma once
// A light traffic driver without physics: moves its car towards the next waypoint of the track
// model's waypoint list at a set speed, turning in proportion to how the route bends, and keeps
// it on the ground with a short ray.

#include <vector>

#include "platform/objects.h"

namespace kestrova {

class WaypointsContainer;

class TrafficAiController : public Component {
 public:
  float speed = 14;  // m/s
  float turnSpeed = 1;
  Ref<WaypointsContainer> waypointsContainer;
  std::vector<Ref<GameObject>> waypoints;  // the list being followed
  int currentWaypointId = 0;
  Ref<GameObject> currentWaypoint;
  bool isReverse = false;
  float timeSinceLastInterface = 0;  // s since the last waypoint was reached
  Ref<GameObject> lastWaypoint;
  Vector3 lastPos;

  static constexpr float kReachDistance = 5;  // m

  void OnEnable() override;
  void Update() override;

 private:
  GameObject* WaypointAt(int index) const;
};

}  // namespace kestrova
