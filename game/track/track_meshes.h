#pragma once
// Meshes made from a chain at load time: the road surface in pieces of consecutive sections
// (so portions of a long track can be shown and hidden), the two walls and a ground plane.

#include <string>
#include <vector>

#include "game/track/race_track_chain.h"
#include "platform/mesh.h"

namespace kestrova {

struct TrackMeshOptions {
  int interfacesPerPiece = 25;  // sections in one road or wall piece
  float wallHeight = 1.2f;
  float textureLength = 10.0f;  // metres of road along one texture repeat
};

struct TrackMeshPiece {
  int firstSection = 0;  // sections firstSection .. lastSection (section i ends at interface i)
  int lastSection = 0;
  Mesh road;
  Mesh walls;
};

// Pieces in order of the chain; the last piece closes the loop with section 0.
std::vector<TrackMeshPiece> BuildTrackPieces(const RaceTrackChain& chain, const TrackMeshOptions& options = {});
Mesh BuildRoadMesh(const RaceTrackChain& chain, int firstSection, int lastSection, float textureLength = 10.0f);
Mesh BuildWallMesh(const RaceTrackChain& chain, int firstSection, int lastSection, float height);
Mesh BuildGroundMesh(const RaceTrackChain& chain, float margin, float drop);

}  // namespace kestrova
