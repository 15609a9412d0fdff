#pragma once
// Keeps a track scene's meshes beside their renderers and colliders.

#include <vector>

#include "platform/mesh.h"
#include "platform/objects.h"

namespace kestrova {

// The meshes of a track scene, for whoever needs them beside the renderers: the road and wall
// pieces in chain order (for streaming and colliders), the far ground (a circuit's fields or a
// coast's sea) and the scenery groups.
class TrackMeshes : public Component {
 public:
  struct Piece {
    int firstSection = 0;
    int lastSection = 0;
    MeshPtr road;
    MeshPtr walls;
  };
  std::vector<Piece> pieces;
  MeshPtr ground;
  std::vector<MeshPtr> scenery;
};

}  // namespace kestrova
