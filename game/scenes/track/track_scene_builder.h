#pragma once
// What a track scene is made of, read and meshed on a worker thread, and the main-thread
// steps that turn it into objects.

#include <memory>
#include <string>
#include <vector>

#include "game/scenes/track/track_props.h"
#include "game/track/track_chain_file.h"
#include "game/track/track_meshes.h"
#include "game/track/track_scene_layout.h"
#include "platform/mesh.h"
#include "platform/rendering/image.h"

namespace kestrova {

class SceneBuild;

struct TrackSceneData {
  std::string error;  // empty when everything loaded
  TrackSceneLayout layout;
  std::vector<TrackChainFile> variants;  // in layout order
  std::vector<TrackMeshPiece> pieces;    // from the road variant
  bool coast = false;                    // sea and cliffs instead of a circuit's fields
  Mesh ground;                           // the far land to the horizon (a circuit)
  Mesh sea;                              // the water to the horizon (a coast)
  std::vector<Mesh> grass, rock, sand;   // the land near the road, by surface, in tiles
  Mesh kerbs, runOff, grid, portals;
  std::vector<std::pair<std::string, Mesh>> scenery;  // kind, mesh
  std::vector<PropPlacement> props;
  std::vector<std::pair<std::string, Image>> textures;  // name under data/textures, picture
};

// Worker thread: reads tracks/<scene>.json and every chain it names under dataDir.
std::shared_ptr<TrackSceneData> LoadTrackScene(const std::string& dataDir, const std::string& scene);
// Main thread: adds the steps that create the scene's objects.
void BuildTrackScene(SceneBuild& build, std::shared_ptr<const TrackSceneData> data);

}  // namespace kestrova
