#include "tools/trackgen/lane_speeds.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/track/chain_index.h"

namespace kestrova::trackgen {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kStraight = 1e6f;

Vector3 LanePosition(const RaceTrackChain& chain, int i, int lane) {
  const int n = chain.GetInterfaceCount();
  return chain.GetInterface(WrapIndex(i, n))->GetMatchingRaceLineNode(lane)->position();
}

// Shortest lane distance from interface i to i+1: a car on the inside brakes over the least road.
float SectionLength(const RaceTrackChain& chain, int i) {
  float shortest = kStraight;
  const int lanes = chain.GetInterface(i)->raceLineNodeCount();
  for (int j = 0; j < lanes; ++j)
    shortest = std::min(shortest, Vector3::Distance(LanePosition(chain, i, j), LanePosition(chain, i + 1, j)));
  return shortest;
}

// Lowers speeds until no step asks for more than `decel` m/s² of braking in the direction of
// travel (+1 along the chain, -1 against it). The chain is closed, so two laps settle it.
bool EaseDrops(std::vector<float>& kmh, const std::vector<float>& lengths, float decel, int direction) {
  const int n = static_cast<int>(kmh.size());
  bool changed = false;
  for (int step = 0; step < 2 * n; ++step) {
    // Walk against the direction of travel: each interface looks at the one the car reaches next.
    const int i = direction > 0 ? WrapIndex(-step, n) : WrapIndex(step, n);
    const int next = WrapIndex(i + direction, n);
    const float metres = lengths[static_cast<size_t>(direction > 0 ? i : next)];
    const float vNext = kmh[static_cast<size_t>(next)] / 3.6f;
    const float allowed = std::sqrt(vNext * vNext + 2.0f * decel * metres) * 3.6f;
    if (kmh[static_cast<size_t>(i)] > allowed + 1e-3f) {
      kmh[static_cast<size_t>(i)] = allowed;
      changed = true;
    }
  }
  return changed;
}

}  // namespace

float LaneRadius(const RaceTrackChain& chain, int i, int lane) {
  auto flat = [](Vector3 v) { return Vector3{v.x, 0.0f, v.z}; };
  const Vector3 a = flat(LanePosition(chain, i - 1, lane));
  const Vector3 b = flat(LanePosition(chain, i, lane));
  const Vector3 c = flat(LanePosition(chain, i + 1, lane));
  // Circumradius of the triangle: |ab| |bc| |ca| / (2 |ab × ac|).
  const float twiceArea = Vector3::Cross(b - a, c - a).magnitude();
  if (twiceArea < 1e-6f) return kStraight;
  return std::min(kStraight,
                  Vector3::Distance(a, b) * Vector3::Distance(b, c) * Vector3::Distance(c, a) / (2.0f * twiceArea));
}

float CorneringSpeed(float grip, float radius) { return std::sqrt(grip * kGravity * radius) * 3.6f; }

void FitLaneSpeeds(RaceTrackChain& chain, const LaneSpeedLimits& limits) {
  const int n = chain.GetInterfaceCount();
  if (n < 3) return;
  int maxLanes = 0;
  for (int i = 0; i < n; ++i) maxLanes = std::max(maxLanes, chain.GetInterface(i)->raceLineNodeCount());
  std::vector<float> lengths(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) lengths[static_cast<size_t>(i)] = SectionLength(chain, i);
  const float decel = limits.brakingG * kGravity;
  const float grip = limits.grip * limits.corneringShare;

  // One profile per lane index; with matched lane speeds one profile for the whole road.
  const bool matched = chain._autopop_MatchLaneSpeeds;
  const int profiles = matched ? 1 : maxLanes;
  for (int p = 0; p < profiles; ++p) {
    std::vector<float> kmh(static_cast<size_t>(n), chain._autopop_MaxSpeed);
    bool forward = false, backward = false;
    for (int i = 0; i < n; ++i) {
      const TrackInterface& ti = *chain.GetInterface(i);
      for (int j = matched ? 0 : p; j < (matched ? ti.raceLineNodeCount() : p + 1); ++j) {
        const RaceLineNode* node = ti.GetMatchingRaceLineNode(j);
        (node->reverse() ? backward : forward) = true;
        kmh[static_cast<size_t>(i)] =
            std::min(kmh[static_cast<size_t>(i)], CorneringSpeed(grip, LaneRadius(chain, i, j)));
      }
    }
    if (!forward && !backward) forward = true;
    // Oncoming lanes brake the other way round; a road driven both ways settles both.
    for (bool changed = true; changed;) {
      changed = false;
      if (forward) changed |= EaseDrops(kmh, lengths, decel, 1);
      if (backward) changed |= EaseDrops(kmh, lengths, decel, -1);
    }
    for (int i = 0; i < n; ++i) {
      TrackInterface& ti = *chain.GetInterface(i);
      if (ti.isLocked()) continue;
      for (int j = 0; j < ti.raceLineNodeCount(); ++j)
        // Rounded down to what the chain file keeps, so the stored speed never exceeds the limit.
        if (matched || j == p)
          ti.GetRaceLineNode(j)->SetSpeed(std::floor(kmh[static_cast<size_t>(i)] * 100.0f) / 100.0f);
    }
  }
}

}  // namespace kestrova::trackgen
