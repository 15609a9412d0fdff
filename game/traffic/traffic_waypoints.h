#pragma once
// A list of waypoint objects (the track model's WaypointsContainer) as the waypoint driver
// reads it: the positions are taken once, when the list is made.

#include <vector>

#include "platform/objects.h"
#include "platform/vehicle/waypoint_driver.h"

namespace kestrova {

class TrafficWaypoints : public IWaypointSource {
 public:
  TrafficWaypoints(const std::vector<Ref<GameObject>>& waypoints, float laneWidth);
  int count() const override { return static_cast<int>(points_.size()); }
  Vector3 position(int index) const override { return points_.at(static_cast<std::size_t>(index)); }
  float laneWidth() const override { return laneWidth_; }

 private:
  std::vector<Vector3> points_;
  float laneWidth_;
};

}  // namespace kestrova
