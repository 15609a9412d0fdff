#pragma once
// Turns the chain beside it into two lists of waypoint objects, one per direction of travel,
// for the traffic cars. Each list is generated once, at creation, only when it is empty.

#include <vector>

#include "platform/objects.h"

namespace kestrova {

class RaceTrackManager;

enum class WaypointAutoGenerationMode { NONE = 0, DIRECT = 1, REVERSE = 2 };

class WaypointsContainer : public Component {
 public:
  enum class Type { FollowWaypoints = 0, ChaseThisObject = 1 };

  Type type = Type::FollowWaypoints;          // carried
  std::vector<Ref<GameObject>> waypoints;     // waypoint objects; their transforms give the route
  std::vector<Ref<GameObject>> waypointsRev;  // in the order of the opposite direction
  Ref<GameObject> target;                     // carried
  WaypointAutoGenerationMode mode = WaypointAutoGenerationMode::NONE;
  int preferredNodeIndex = -1;  // counted from 1; below 1 means none
  Ref<RaceTrackManager> rtm;

  void Awake() override;
  void AutoGenerateWaypoints(std::vector<Ref<GameObject>>& waypointsList, Transform& parent);
};

}  // namespace kestrova
