#pragma once
// Walks a route of straights and arcs from the origin (heading +z) and gives the pose of each
// interface to place: one every `straightSpacing` metres on straights and every
// `curveSpacing` metres on arcs. A closing segment joins the end back to the start with a
// smooth curve, so a designer does not have to make the loop meet by hand.

#include <vector>

#include "platform/math.h"
#include "tools/trackgen/track_description.h"

namespace kestrova::trackgen {

struct Pose {
  Vector3 position;
  Quaternion rotation;
  float spacing = 0.0f;  // distance from the previous pose
  int segment = -1;      // the route segment that placed it; -1 for the start
};

// The first pose is the start at the origin.
std::vector<Pose> SampleCentreLine(const TrackDescription& description);

}  // namespace kestrova::trackgen
