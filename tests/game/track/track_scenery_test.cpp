// The land and the scenery beside the shipped coast road: the land stays under the road, the
// sea lies off its sea side, the hill stands over the tunnel, kerbs sit inside bends only and
// no piece of scenery stands on the road or in the water.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/scenes/track/track_props.h"
#include "game/scenes/track/track_terrain.h"
#include "game/track/track_chain_file.h"
#include "game/track/track_scene_layout.h"
#include "tests/game/track/chain_fixtures.h"

namespace kestrova {
namespace {

struct Coast {
  TrackSceneLayout layout;
  RaceTrackChain road;
  Coast() {
    std::ifstream in(std::string(KESTROVA_SOURCE_DATA_DIR) + "/tracks/Coast_Road_new.json");
    std::ostringstream text;
    text << in.rdbuf();
    TrackSceneLayoutResult l = ParseTrackSceneLayout(text.str(), "Coast_Road_new.json");
    EXPECT_TRUE(l.ok) << l.error;
    layout = l.layout;
    TrackChainLoadResult c =
        LoadTrackChainFile(std::string(KESTROVA_SOURCE_DATA_DIR) + "/" + layout.FindVariant(layout.roadVariant)->chain);
    EXPECT_TRUE(c.ok) << c.error;
    road = c.file.chain;
  }
  const TrackSceneryRange* Range(const char* kind) const {
    for (const TrackSceneryRange& r : layout.scenery)
      if (r.kind == kind) return &r;
    return nullptr;
  }
};

TEST(TrackTerrain, LiesUnderTheRoadFallsToTheSeaAndRisesOverTheTunnel) {
  Coast coast;
  TrackTerrainOptions options;
  options.sea = true;
  TrackTerrain land(coast.road, coast.layout.scenery, options);
  for (int i = 0; i < coast.road.GetInterfaceCount(); ++i) {
    const TrackInterface& ti = *coast.road.GetInterface(i);
    for (float t : {0.0f, 0.5f, 1.0f}) {
      const Vector3 p = ti.leftWallNode() + (ti.rightWallNode() - ti.leftWallNode()) * t;
      ASSERT_LE(land.HeightAt(p.x, p.z), p.y - 0.2f)
          << "interface " << i << " t " << t << " at " << ToString(p) << " land " << land.HeightAt(p.x, p.z);
    }
  }
  const TrackSceneryRange* sea = coast.Range("sea");
  const TrackSceneryRange* tunnel = coast.Range("tunnel");
  ASSERT_NE(sea, nullptr);
  ASSERT_NE(tunnel, nullptr);
  const TrackInterface& shore = *coast.road.GetInterface((sea->firstInterface + sea->lastInterface) / 2);
  const Vector3 offshore = shore.leftWallNode() - shore.right() * 40.0f;
  EXPECT_TRUE(land.UnderWater(offshore.x, offshore.z));
  const TrackInterface& inside = *coast.road.GetInterface((tunnel->firstInterface + tunnel->lastInterface) / 2);
  for (float side : {-1.0f, 1.0f}) {
    const Vector3 beside = inside.position() + inside.right() * (side * 30.0f);
    EXPECT_GT(land.HeightAt(beside.x, beside.z), inside.position().y + 6.5f) << side;
  }
}

TEST(TrackProps, StandOnDryLandOffTheRoadTheSameEveryTime) {
  Coast coast;
  TrackTerrainOptions options;
  options.sea = true;
  TrackTerrain land(coast.road, coast.layout.scenery, options);
  const std::vector<PropPlacement> props = PlaceProps(coast.road, coast.layout.scenery, land);
  ASSERT_GT(props.size(), 200u);
  const std::vector<PropPlacement> again = PlaceProps(coast.road, coast.layout.scenery, land);
  ASSERT_EQ(again.size(), props.size());
  for (size_t k = 0; k < props.size(); ++k) {
    const PropPlacement& p = props[k];
    EXPECT_EQ(p.position, again[k].position);
    // Lamps stand at the roadside and tunnel lights hang over it; nothing else comes near.
    if (p.kind == "lamp" || p.kind == "tunnel_light") continue;
    EXPECT_FALSE(land.UnderWater(p.position.x, p.position.z)) << p.kind;
    for (int i = 0; i < coast.road.GetInterfaceCount(); ++i) {
      const Vector3 c = coast.road.GetInterface(i)->position();
      ASSERT_GT(std::hypot(p.position.x - c.x, p.position.z - c.z), 7.5f) << p.kind << " on the road at " << i;
    }
  }
}

TEST(TrackProps, KerbsLineTheInsideOfBendsOnly) {
  // The square loop: interfaces 10 m apart, a 90° corner every ten.
  RaceTrackChain square = testing::MakeChain(testing::SquareLoop(), 10, {testing::LaneSpec{}});
  Mesh kerbs = BuildKerbMesh(square);
  ASSERT_GT(kerbs.triangleCount(), 0);
  for (const Vector3& v : kerbs.vertices) {
    // Every kerb vertex lies near a corner, on the inside (towards the square's middle).
    const float toCorner = std::min({Vector3::Distance(v, {0, 0, 0}), Vector3::Distance(v, {0, 0, 100}),
                                     Vector3::Distance(v, {100, 0, 100}), Vector3::Distance(v, {100, 0, 0})});
    EXPECT_LT(toCorner, 12.0f) << ToString(v);
    EXPECT_GT(std::min({v.x, v.z, 100 - v.x, 100 - v.z}), -0.01f) << ToString(v) << " outside the square";
  }
  EXPECT_EQ(BuildKerbMesh(testing::MakeChain(testing::Straight(20, 10), 10, {testing::LaneSpec{}})).triangleCount(), 0);
}

}  // namespace
}  // namespace kestrova
