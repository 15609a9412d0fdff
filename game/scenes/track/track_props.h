#pragma once
// Where the repeated scenery stands along a track, and the strips painted or laid beside the
// road: kerbs at the apexes, gravel run-off, the starting grid and the tunnel mouths. Placed
// from the interface index alone, so the same chain always gives the same scenery.

#include <string>
#include <vector>

#include "game/scenes/track/track_terrain.h"
#include "game/track/race_track_chain.h"
#include "game/track/track_scene_layout.h"
#include "platform/mesh.h"

namespace kestrova {

struct PropPlacement {
  std::string kind;  // a models::PropKinds() name
  Vector3 position;
  float yawDegrees = 0.0f;
  float scale = 1.0f;
};

std::vector<PropPlacement> PlaceProps(const RaceTrackChain& road, const std::vector<TrackSceneryRange>& scenery,
                                      const TrackTerrain& terrain);
// Red and white kerbs on the inside of every bend tighter than 150 m.
Mesh BuildKerbMesh(const RaceTrackChain& road);
// Gravel beds beside the road where the scenery asks for run-off.
Mesh BuildRunOffMesh(const RaceTrackChain& road, const std::vector<TrackSceneryRange>& scenery);
// Grid boxes painted behind a start interface, two abreast.
Mesh BuildGridMesh(const RaceTrackChain& road, int startInterface);
// A portal wall across each end of every tunnel, the road passing through its opening.
Mesh BuildTunnelPortals(const RaceTrackChain& road, const std::vector<TrackSceneryRange>& scenery);

}  // namespace kestrova
