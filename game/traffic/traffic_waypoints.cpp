/*
 * Turns waypoint objects into plain positions; null references are skipped, so the positions after
 * them move to lower indexes.
 */
#include "game/traffic/traffic_waypoints.h"

namespace kestrova {

TrafficWaypoints::TrafficWaypoints(const std::vector<Ref<GameObject>>& waypoints, float laneWidth)
    : laneWidth_(laneWidth) {
  points_.reserve(waypoints.size());
  for (const Ref<GameObject>& w : waypoints)
    if (w) points_.push_back(w->transform().position());
}

}  // namespace kestrova
