#pragma once
// The short description a track is built from: per scene, the centre line as straights and
// arcs, and per variant the road width, lanes and speeds.

#include <string>
#include <vector>

#include "platform/math.h"

namespace kestrova::trackgen {

struct Segment {
  enum class Kind { Straight, Arc, Close };
  Kind kind = Kind::Straight;
  float length = 0.0f;  // straights
  float radius = 0.0f;  // arcs
  float angle = 0.0f;   // arcs, degrees, positive to the right
  float bank = 0.0f;    // arcs, degrees, outer edge up
  float rise = 0.0f;    // metres gained over the segment
  std::string scenery;  // scenery beside the segment ("" none)
  bool noLaneChange = false;
};

struct LaneDescription {
  float t = 0.5f;
  bool reverse = false;
};

struct VariantDescription {
  std::string name;
  std::string reverseOf;  // built by reversing another variant of the scene
  float width = 12.0f;
  std::vector<LaneDescription> lanes;
  bool monoToDouble = false;                // turns the one described lane into a two-way road
  std::vector<LaneDescription> extraLanes;  // added after monoToDouble
  // DisplaceAllRaceLineNodes after monoToDouble: t of lanes 0 and 1 (negative: not used).
  float displaceFirst = -1.0f, displaceSecond = -1.0f;
  float maxSpeed = 150.0f;
  float minSpeed = 50.0f;
  float corneringBias = 1.0f;
  int startInterface = 0;  // where the variant's start line stands
  int startLineIndex = 0;
  bool brakeZones = false;
  std::string waypoints = "NONE";
  int preferredNodeIndex = -1;
};

struct RoadBlockDescription {
  float at = 0.0f;  // metres along the centre line
  float side = 1.0f;
};

struct TrackDescription {
  std::string scene;
  float straightSpacing = 20.0f;
  float curveSpacing = 8.0f;
  std::vector<Segment> route;
  std::vector<VariantDescription> variants;
  std::vector<RoadBlockDescription> roadBlocks;
};

// Throws std::runtime_error naming the field at fault.
TrackDescription LoadTrackDescription(const std::string& path);

}  // namespace kestrova::trackgen
