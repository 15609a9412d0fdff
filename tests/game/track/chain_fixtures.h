#pragma once
// Small hand-made chains for the track tests.

#include <vector>

#include "game/track/race_track_chain.h"

namespace kestrova::testing {

struct LaneSpec {
  float t = 0.5f;
  bool reverse = false;
  float speed = 100.0f;
};

struct InterfaceSpec {
  Vector3 position;
  float yawDegrees = 0.0f;
};

inline RaceTrackChain MakeChain(const std::vector<InterfaceSpec>& interfaces, float width,
                                const std::vector<LaneSpec>& lanes) {
  RaceTrackChain chain;
  for (const InterfaceSpec& spec : interfaces) {
    TrackInterface ti(spec.position, Quaternion::AngleAxis(spec.yawDegrees, Vector3::up()), width);
    for (const LaneSpec& lane : lanes) {
      ti.AddRaceLineNode(nullptr);
      RaceLineNode& node = *ti.GetRaceLineNode(ti.raceLineNodeCount() - 1);
      node.SetTValue(lane.t);
      node.SetReverse(lane.reverse);
      node.SetSpeed(lane.speed);
    }
    ti.RecalculateRaceLineNodes();
    chain._trackInterfaces.push_back(ti);
  }
  return chain;
}

// A 100 m square driven clockwise seen from above, an interface every 10 m, corners at 45°.
inline std::vector<InterfaceSpec> SquareLoop() {
  std::vector<InterfaceSpec> out;
  const Vector3 corners[4] = {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}};
  for (int side = 0; side < 4; ++side) {
    Vector3 a = corners[side], b = corners[(side + 1) % 4];
    for (int k = 0; k < 10; ++k) {
      float yaw = 90.0f * side;
      if (k == 0) yaw -= 45.0f;
      out.push_back({a + (b - a) * (k / 10.0f), yaw});
    }
  }
  return out;
}

// A straight run along +z, an interface every `spacing` metres.
inline std::vector<InterfaceSpec> Straight(int count, float spacing) {
  std::vector<InterfaceSpec> out;
  for (int i = 0; i < count; ++i) out.push_back({{0, 0, i * spacing}, 0.0f});
  return out;
}

}  // namespace kestrova::testing
