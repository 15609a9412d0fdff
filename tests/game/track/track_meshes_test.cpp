/*
 * Builds road, wall, ground and scenery meshes and two kinds of picture from a small square loop
 * of 40 interfaces, and checks them by counts, normals and pixel colours. The chain is the only
 * input, so the expected figures follow from its size, its width of 12 and its lane speeds of 100
 * and 60. Ranges outside the chain and empty chains must give empty results.
 */
#include "game/track/track_meshes.h"

#include <gtest/gtest.h>

#include "game/scenes/track/track_scenery.h"
#include "game/track/track_picture.h"
#include "tests/game/track/chain_fixtures.h"

namespace kestrova {
namespace {

// The first lane keeps the default speed of 100 and the second runs at 60, which gives the
// pictures two different speeds to colour.
RaceTrackChain Square() { return testing::MakeChain(testing::SquareLoop(), 12, {{0.25f}, {0.75f, false, 60}}); }

TEST(TrackMeshes, PiecesCoverEverySectionOnceFacingUp) {
  RaceTrackChain chain = Square();
  TrackMeshOptions options;
  options.interfacesPerPiece = 15;
  auto pieces = BuildTrackPieces(chain, options);
  ASSERT_EQ(pieces.size(), 3u);  // sections 1-15, 16-30, 31-39 and 0
  EXPECT_EQ(pieces[0].firstSection, 1);
  EXPECT_EQ(pieces[0].lastSection, 15);
  EXPECT_EQ(pieces[2].firstSection, 31);
  // The pieces start at section 1, so section 0, from interface 39 back to interface 0, comes last
  // and closes the loop.
  EXPECT_EQ(pieces[2].lastSection, 0);
  int quads = 0;
  for (const TrackMeshPiece& p : pieces) {
    EXPECT_TRUE(p.road.IsValid());
    EXPECT_TRUE(p.walls.IsValid());
    // Each section of road is one quad of two triangles. The sum over the pieces must equal the
    // number of interfaces, which rules out a gap or an overlap.
    quads += p.road.triangleCount() / 2;
    // The stored normals agree with the winding: recomputed ones point the same way.
    Mesh check = p.road;
    check.RecalculateNormals();
    for (size_t v = 0; v < check.normals.size(); ++v) {
      EXPECT_GT(Vector3::Dot(check.normals[v], p.road.normals[v]), 0.9f);
      EXPECT_GT(p.road.normals[v].y, 0.99f);
    }
    Mesh walls = p.walls;
    walls.RecalculateNormals();
    // The walls need only agree in direction, so any positive dot product will do.
    for (size_t v = 0; v < walls.normals.size(); ++v)
      EXPECT_GT(Vector3::Dot(walls.normals[v], p.walls.normals[v]), 0.0f);
  }
  EXPECT_EQ(quads, chain.GetInterfaceCount());
  // The last piece ends on interface 0's wall nodes, closing the loop.
  const Mesh& last = pieces[2].road;
  // Each cross-section ends its vertices with left and then right, so the last but one is the left
  // wall node.
  EXPECT_EQ(last.vertices[last.vertices.size() - 2], chain.GetInterface(0)->leftWallNode());
}

TEST(TrackMeshes, GroundAndSceneryAreValidAndRangesOutsideTheChainGiveNothing) {
  RaceTrackChain chain = Square();
  Mesh ground = BuildGroundMesh(chain, 50, 0.3f);
  EXPECT_TRUE(ground.IsValid());
  EXPECT_FLOAT_EQ(ground.bounds().min().x, -50.0f);  // the margin around the interface centres
  for (const char* kind : {"cliff", "tunnel"}) {
    Mesh m = BuildSceneryMesh(chain, {kind, 2, 12});
    EXPECT_TRUE(m.IsValid()) << kind;
    EXPECT_GT(m.triangleCount(), 0) << kind;
    // Building twice from the same input must give identical vertices, so any variation in the
    // shape has to be repeatable.
    EXPECT_EQ(m.vertices, BuildSceneryMesh(chain, {kind, 2, 12}).vertices) << kind << " is not repeatable";
  }
  // The range runs to 45, but the last interface is 39. The whole range is refused, not cut to
  // fit.
  EXPECT_EQ(BuildSceneryMesh(chain, {"cliff", 30, 45}).triangleCount(), 0);
  EXPECT_EQ(BuildSceneryMesh(chain, {"unknown", 2, 12}).triangleCount(), 0);
  EXPECT_EQ(BuildTrackPieces(RaceTrackChain{}).size(), 0u);
}

TEST(TrackPictures, ColourLanesBySpeedAndMarkTheStart) {
  RaceTrackChain chain = Square();
  LaneSpeedRange range = GetLaneSpeedRange(chain);
  EXPECT_EQ(range.min, 60);
  EXPECT_EQ(range.max, 100);
  Image picture = DrawTrackPicture(chain, 256);
  ASSERT_EQ(picture.width, 256);
  Image minimap = DrawMinimap(chain, 128, 0);
  ASSERT_EQ(minimap.width, 128);
  int red = 0, white = 0, clear = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      Color c = minimap.At(x, y);
      // Each test adds 0 or 1 to its count. The green channel is what separates red from white.
      red += c.r > 0.9f && c.g < 0.1f;
      white += c.r > 0.9f && c.g > 0.9f;
      clear += c.a == 0;
    }
  EXPECT_GT(red, 0);
  EXPECT_GT(white, 0);
  // More than half of the 16384 pixels must be fully transparent, so the minimap can lie over the
  // screen without a filled background.
  EXPECT_GT(clear, 128 * 128 / 2);
  EXPECT_TRUE(DrawTrackPicture(RaceTrackChain{}, 64).empty());
}

}  // namespace
}  // namespace kestrova
