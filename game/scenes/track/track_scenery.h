#pragma once
// Simple scenery beside a range of interfaces: trees, grandstands, rocks, a cliff face, the
// sea shelf and a tunnel roof. Shapes are placed from the interface index alone, so the same
// chain always gives the same scenery.

#include "game/track/race_track_chain.h"
#include "game/track/track_scene_layout.h"
#include "platform/mesh.h"

namespace kestrova {

// An empty mesh for an unknown kind or a range outside the chain.
Mesh BuildSceneryMesh(const RaceTrackChain& chain, const TrackSceneryRange& range);
// The colour a kind of scenery is drawn in.
Color SceneryColor(const std::string& kind);

}  // namespace kestrova
