#pragma once
// What GetTrackData tells a driver about its section: wall distances and planes named from
// the driver's point of view, and the section's direction of travel.

#include "platform/math.h"

namespace kestrova {

// A vertical wall plane; the signed distance of p is Vector3::Dot(normal, p) - offset.
struct TrackWallPlane {
  Vector3 normal{0, 0, 0};  // points onto the road
  float offset = 0.0f;
};

class TrackData {
 public:
  float LeftWallDistance = 0.0f;  // metres, positive on the road side
  float RightWallDistance = 0.0f;
  TrackWallPlane LeftWallPlane;
  TrackWallPlane RightWallPlane;
  Vector3 Direction{0, 0, 1};  // unit; negated when the car faces against the section
};

}  // namespace kestrova
