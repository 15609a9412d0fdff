#pragma once
// Lane j of an interface as the chain matches lanes across interfaces. An interface without
// lanes (only possible half-way through authoring) answers with its centre.

#include "game/track/track_interface.h"

namespace kestrova {

inline Vector3 MatchingLanePosition(const TrackInterface& ti, int j) {
  const RaceLineNode* node = ti.GetMatchingRaceLineNode(j);
  return node ? node->position() : ti.position();
}

inline float MatchingLaneSpeed(const TrackInterface& ti, int j, float fallback) {
  const RaceLineNode* node = ti.GetMatchingRaceLineNode(j);
  return node ? node->speed() : fallback;
}

}  // namespace kestrova
