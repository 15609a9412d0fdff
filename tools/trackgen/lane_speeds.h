#pragma once
// The designer's speed pass after GenerateTrackData: lane speeds that the slowest car can hold.
// Each lane is capped at the cornering speed its radius allows with that car's grip, the drops
// from one interface to the next are eased back to a braking rate the cars manage, and
// straights keep the variant's maximum.

#include "game/track/race_track_chain.h"

namespace kestrova::trackgen {

struct LaneSpeedLimits {
  float grip = 1.0f;             // friction coefficient of the slowest car's tyres
  float brakingG = 0.8f;         // hardest braking a lane speed drop may ask for
  float corneringShare = 0.95f;  // share of the grip a lane uses in a bend
};

// Radius of lane `lane` at interface i, in metres on the ground plane, from the matching lane
// nodes of interfaces i-1, i and i+1; a very large number on a straight.
float LaneRadius(const RaceTrackChain& chain, int i, int lane);
// km/h at which a car with this grip holds a bend of this radius.
float CorneringSpeed(float grip, float radius);
// Sets every lane speed of every unlocked interface.
void FitLaneSpeeds(RaceTrackChain& chain, const LaneSpeedLimits& limits);

}  // namespace kestrova::trackgen
