#pragma once
// Scenery that follows a range of interfaces as one piece: a cliff face rising beside the
// road and a tunnel's walls and roof. Other kinds are repeated pieces (track_props.h).

#include "game/track/race_track_chain.h"
#include "game/track/track_scene_layout.h"
#include "platform/mesh.h"

namespace kestrova {

// An empty mesh for an unknown kind or a range outside the chain.
Mesh BuildSceneryMesh(const RaceTrackChain& chain, const TrackSceneryRange& range);
// The colour a kind of scenery is drawn in.
Color SceneryColor(const std::string& kind);

}  // namespace kestrova
