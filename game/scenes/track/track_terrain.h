#pragma once
// The land around a track: a height grid that lies just under the road, falls away to the sea
// beside a coast road, rises over a tunnel and rolls into hills further out. Read and meshed
// on the loading thread; the meshes are split by surface (grass, rock on steep ground, sand
// under the water line) so each draws with its own texture.

#include <string>
#include <vector>

#include "game/track/race_track_chain.h"
#include "game/track/track_scene_layout.h"
#include "platform/mesh.h"

namespace kestrova {

struct TrackTerrainOptions {
  float cell = 10.0f;         // metres between grid points
  float margin = 300.0f;      // land beyond the road's bounds
  float nearRadius = 80.0f;   // how far the road shapes the land
  bool sea = false;           // a coast: the open side of the loop is sea west of `seaBeyondX`
  float seaBeyondX = 300.0f;  // outside the loop and west of this x lies the sea
  float seaLevel = -2.5f;
  float seaFloor = -25.0f;
};

class TrackTerrain {
 public:
  TrackTerrain(const RaceTrackChain& road, const std::vector<TrackSceneryRange>& scenery,
               const TrackTerrainOptions& options);

  // Height of the land at a point (clamped to the grid).
  float HeightAt(float x, float z) const;
  bool UnderWater(float x, float z) const { return HeightAt(x, z) < options_.seaLevel; }
  // The land by surface, in square tiles of `tileCells` grid cells a side so that the renderer
  // leaves out the tiles a camera does not see; empty tiles are left out.
  std::vector<Mesh> GrassTiles(int tileCells = 64) const { return Tiles(Kind::Grass, "Terrain grass", tileCells); }
  std::vector<Mesh> RockTiles(int tileCells = 64) const { return Tiles(Kind::Rock, "Terrain rock", tileCells); }
  std::vector<Mesh> SandTiles(int tileCells = 64) const { return Tiles(Kind::Sand, "Terrain sand", tileCells); }
  // The water surface over the whole grid, finely divided so that it can carry waves.
  Mesh SeaMesh() const;
  const TrackTerrainOptions& options() const { return options_; }

 private:
  enum class Kind { Grass, Rock, Sand };
  std::vector<Mesh> Tiles(Kind kind, const char* name, int tileCells) const;
  // The cells [cx0, cx1) × [cz0, cz1) of one kind of surface.
  Mesh Surface(Kind kind, const std::string& name, int cx0, int cz0, int cx1, int cz1) const;
  Kind KindOf(int cx, int cz) const;
  float At(int ix, int iz) const { return heights_[static_cast<size_t>(iz) * nx_ + ix]; }

  TrackTerrainOptions options_;
  float x0_ = 0, z0_ = 0;
  int nx_ = 0, nz_ = 0;
  std::vector<float> heights_;
};

}  // namespace kestrova
