// The circuit scene, headless, seen whole from above: pieces of a kind share one material, and
// what the renderer can merge (the same mesh and material) is drawn once for all its copies.
#include <gtest/gtest.h>

#include <set>

#include "game/scenes/models/car_model.h"
#include "game/scenes/track/start_line.h"
#include "game/scenes/track/track_scenes.h"
#include "game/track/race_track_manager.h"
#include "game/track/track_interface.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

class CircuitFromAbove : public ::testing::Test {
 protected:
  void SetUp() override {
    world.engine().AddSystem(&renderer);
    RegisterTrackScenes(world.engine(), KESTROVA_SOURCE_DATA_DIR);
    ASSERT_NE(world.scenes().LoadScene("Race_Circuit"), nullptr);
    // The race's own cameras wait for a race; only this one looks.
    for (Camera* other : GameObject::FindObjectsOfType<Camera>()) other->gameObject().SetActive(false);
    Camera* cam = GameObject::Create("Above")->AddComponent<Camera>();
    cam->farClipPlane = 5000;
    cam->fieldOfView = 120;
    cam->transform().SetPosition({300, 1500, 0});
    cam->transform().LookAt({300, 0, 0.01f});
    world.Step();
  }
  void TearDown() override { world.engine().RemoveSystem(&renderer); }

  // Materials of the renderers under a path, of those with the tag and a name starting so.
  std::set<const Material*> MaterialsUnder(const std::string& path, const std::string& tag = "",
                                           const std::string& prefix = "") {
    std::set<const Material*> out;
    for (MeshRenderer* r :
         GameObject::Find("Track")->transform().Find(path)->gameObject().GetComponentsInChildren<MeshRenderer>())
      if ((tag.empty() || r->gameObject().tag == tag) && r->gameObject().name.rfind(prefix, 0) == 0)
        out.insert(r->materials.front().get());
    return out;
  }

  testing::TestWorld world;
  PhysicsWorld physics{world.engine()};
  HeadlessRenderer renderer;
};

TEST_F(CircuitFromAbove, PiecesOfAKindShareOneMaterial) {
  for (const char* path : {"StartLines", "Blockers_Race"}) EXPECT_EQ(MaterialsUnder(path).size(), 1u) << path;
  std::set<const Material*> road = MaterialsUnder("Road", "Road", "Road "),
                            walls = MaterialsUnder("Road", "RoadSide", "Walls ");
  ASSERT_EQ(road.size(), 1u);
  ASSERT_EQ(walls.size(), 1u);
  EXPECT_NE(*road.begin(), *walls.begin());
  // Every tree of a kind shares its kind's material.
  for (const char* kind : {"conifer", "broadleaf", "poplar", "bush"})
    EXPECT_EQ(MaterialsUnder("Scenery", "Vegetation", kind).size(), 1u) << kind;
}

TEST_F(CircuitFromAbove, StartLinesAndRoadBlocksAreOneDrawEach) {
  const CameraPass& pass = renderer.lastPlan().cameras.at(0);
  const Material* line = *MaterialsUnder("StartLines").begin();
  const Material* block = *MaterialsUnder("Blockers_Race").begin();
  size_t lineBatches = 0, lineCopies = 0, blockBatches = 0, blockCopies = 0;
  for (const DrawBatch& b : pass.opaque) {
    if (b.material == line) ++lineBatches, lineCopies += b.models.size();
    if (b.material == block) ++blockBatches, blockCopies += b.models.size();
  }
  EXPECT_EQ(lineBatches, 1u);
  EXPECT_EQ(lineCopies, 5u);
  EXPECT_EQ(blockBatches, 1u);
  EXPECT_EQ(blockCopies, 3u);
  const RenderStats& stats = renderer.stats();
  std::printf("circuit from above: %d draw calls (%d scene, %d shadow) for %d renderers\n", stats.drawCalls,
              stats.sceneDrawCalls, stats.shadowDrawCalls, stats.visibleRenderers);
}

// Fourteen cars on the grid of each track, seen from places all round it: the frame keeps to
// the draw-call budget everywhere.
class TrackDrawBudget : public ::testing::TestWithParam<const char*> {};

TEST_P(TrackDrawBudget, FourteenCarsAnywhereStayWithinTwoHundredDrawCalls) {
  testing::TestWorld world;
  PhysicsWorld physics{world.engine()};
  HeadlessRenderer renderer;
  world.engine().AddSystem(&renderer);
  RegisterTrackScenes(world.engine(), KESTROVA_SOURCE_DATA_DIR);
  ASSERT_NE(world.scenes().LoadScene(GetParam()), nullptr);
  const RaceTrackManager& track = *RaceTrackManager::instance();
  const int n = track.GetInterfaceCount();
  for (GameObject* go : GameObject::FindGameObjectsWithTag("MainCamera")) go->SetActive(false);
  for (Camera* other : GameObject::FindObjectsOfType<Camera>()) other->gameObject().SetActive(false);
  Camera* cam = GameObject::Create("Budget camera")->AddComponent<Camera>();
  cam->farClipPlane = 3000;
  int worst = 0, worstUi = 0, worstAt = -1;
  for (int place = 0; place < 12; ++place) {
    const int at = place * n / 12;
    // The field gathers round the camera's interface, two abreast.
    std::vector<GameObject*> cars;
    for (int k = 0; k < 14; ++k) {
      const TrackInterface& ti = *track.GetInterface((at + 1 + k) % n);
      GameObject* car = models::BuildCarModel(models::CarStyle::Traffic(k), "Car " + std::to_string(k));
      car->transform().SetPosition(ti.position() + ti.right() * (k % 2 == 0 ? -2.5f : 2.5f));
      car->transform().SetRotation(ti.rotation());
      cars.push_back(car);
    }
    const TrackInterface& from = *track.GetInterface(at);
    cam->transform().SetPosition(from.position() - from.look() * 10.0f + Vector3::up() * 4.0f);
    cam->transform().LookAt(track.GetInterface((at + 8) % n)->position());
    world.Step();
    const RenderStats& s = renderer.stats();
    if (s.drawCalls > worst) worst = s.drawCalls, worstAt = at;
    worstUi = std::max(worstUi, s.uiDrawCalls);
    for (GameObject* car : cars) DestroyImmediate(car);
  }
  std::printf("%s: at most %d draw calls (at interface %d), %d for the interface\n", GetParam(), worst, worstAt,
              worstUi);
  EXPECT_GT(worst, 0);
  EXPECT_LE(worst, 200) << "at interface " << worstAt;
  EXPECT_LE(worstUi, 10);
  world.engine().RemoveSystem(&renderer);
}

INSTANTIATE_TEST_SUITE_P(Tracks, TrackDrawBudget, ::testing::Values("Race_Circuit", "Coast_Road_new"));

// The shared line, placed and stretched, covers the corners a line built for the interface
// would have, in the same order (so it faces up as before).
TEST(StartLine, ThePlacedQuadSpansTheRoadAtItsInterface) {
  testing::TestWorld world;
  const TrackInterface cases[] = {
      {{0, 0, 0}, Quaternion::identity(), 12},
      {{40, 3, -7}, Quaternion::Euler(0, 130, 0), 9.5f},
      {{-5, 1, 20}, Quaternion::Euler(4, -60, 2), 14},
  };
  for (const TrackInterface& ti : cases) {
    const Vector3 lift = ti.up() * 0.02f, along = ti.look() * 0.6f;
    const Vector3 expected[4] = {ti.leftWallNode() - along + lift, ti.rightWallNode() - along + lift,
                                 ti.leftWallNode() + along + lift, ti.rightWallNode() + along + lift};
    GameObject* go = GameObject::Create("line");
    PlaceStartLine(go->transform(), ti);
    const MeshPtr mesh = StartLineMesh();
    ASSERT_EQ(mesh->vertexCount(), 4);
    for (int k = 0; k < 4; ++k)
      EXPECT_LT(Vector3::Distance(go->transform().TransformPoint(mesh->vertices[k]), expected[k]), 1e-3f)
          << "corner " << k << " of the line at " << ti.position().x;
    DestroyImmediate(go);
  }
}

}  // namespace
}  // namespace kestrova
