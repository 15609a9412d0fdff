#pragma once
// Top views of a chain, drawn in memory: a check picture with every lane coloured by its
// speed (red slow, green fast, oncoming lanes bluer), and the minimap of the loading and
// selection screens.

#include "game/track/race_track_chain.h"
#include "platform/rendering/image.h"

namespace kestrova {

// The lane speed range that the picture's colours span, for a legend or a summary.
struct LaneSpeedRange {
  float min = 0.0f;
  float max = 0.0f;
};
LaneSpeedRange GetLaneSpeedRange(const RaceTrackChain& chain);

// Both pictures show the way round with arrowheads and the start (interface `startInterface`)
// with a bar across the road.
Image DrawTrackPicture(const RaceTrackChain& chain, int size, int startInterface = 0);
// White road on a clear background, yellow arrows, the start marked in red.
Image DrawMinimap(const RaceTrackChain& chain, int size, int startInterface);

}  // namespace kestrova
