#pragma once
// Putting a car back on the road, shared by the computer driver's reset and the player's: the
// pose between the interface behind a car and its target on a lane, and the test for a car
// that has left the road.

#include "platform/objects.h"

namespace kestrova {

class RaceTrackManager;
class TrackInterface;

// Places `car` half way between `behind` and `target` on lane `lane` (a little above the road),
// facing from `behind` to `target`.
void PlaceBetweenInterfaces(Transform& car, const TrackInterface& behind, const TrackInterface& target, int lane);

// The car is off the road of its section between `previous` and `target`: beyond a wall by more
// than `margin` metres, or farther than the section reaches from both interfaces (teleported).
bool OffRoad(const RaceTrackManager& track, int target, int previous, const Transform& car, float margin);

}  // namespace kestrova
