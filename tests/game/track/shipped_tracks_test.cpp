// Checks over the two shipped tracks: every variant loads, every point of the road is placed
// in its own section, lane speeds adapt by the formula, and the scenes build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/core/challenge_definition.h"
#include "game/core/records_loader.h"
#include "game/core/template_catalog.h"
#include "game/scenes/track/track_mesh_set.h"
#include "game/scenes/track/track_scenes.h"
#include "game/track/brake_zone.h"
#include "game/track/chain_index.h"
#include "game/track/race_track_manager.h"
#include "game/track/track_chain_file.h"
#include "game/track/track_scene_layout.h"
#include "game/track/waypoints_container.h"
#include "platform/rendering.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

const std::string kData = KESTROVA_SOURCE_DATA_DIR;

TrackSceneLayout Layout(const std::string& scene) {
  std::ifstream in(kData + "/tracks/" + scene + ".json");
  std::ostringstream text;
  text << in.rdbuf();
  TrackSceneLayoutResult r = ParseTrackSceneLayout(text.str(), scene);
  EXPECT_TRUE(r.ok) << r.error;
  return r.layout;
}

std::vector<TrackChainFile> Variants(const std::string& scene) {
  std::vector<TrackChainFile> out;
  for (const TrackVariantEntry& v : Layout(scene).variants) {
    TrackChainLoadResult r = LoadTrackChainFile(kData + "/" + v.chain);
    EXPECT_TRUE(r.ok) << r.error;
    out.push_back(std::move(r.file));
  }
  return out;
}

class ShippedTrack : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedTrack, NamesEveryVariantTheRecordsUse) {
  TrackSceneLayout layout = Layout(GetParam());
  for (const char* variant : {"ManagerA", "ManagerB", "ManagerC", "ManagerCRev", "ManagerD", "TestDrive"}) {
    int found = 0;
    for (const TrackVariantEntry& v : layout.variants) found += v.name.find(variant) != std::string::npos;
    EXPECT_GE(found, 1) << variant;
  }
  for (const TrackVariantEntry& v : layout.variants) {
    std::ifstream minimap(kData + "/" + v.minimap);
    EXPECT_TRUE(minimap.good()) << v.minimap;
  }
  EXPECT_FALSE(layout.brakeZones.empty());
  EXPECT_FALSE(layout.roadBlocks.empty());
}

TEST_P(ShippedTrack, EveryPointOfTheRoadLiesInItsOwnSection) {
  for (const TrackChainFile& file : Variants(GetParam())) {
    const RaceTrackChain& chain = file.chain;
    int n = chain.GetInterfaceCount();
    int misplaced = 0;
    for (int i = 0; i < n; ++i) {
      const TrackInterface& p = *chain.GetInterface(WrapIndex(i - 1, n));
      const TrackInterface& c = *chain.GetInterface(i);
      for (float v : {0.05f, 0.5f, 0.95f})
        for (float u : {0.03f, 0.25f, 0.5f, 0.75f, 0.97f}) {
          Vector3 left = Vector3::LerpUnclamped(p.leftWallNode(), c.leftWallNode(), v);
          Vector3 right = Vector3::LerpUnclamped(p.rightWallNode(), c.rightWallNode(), v);
          Vector3 point = Vector3::LerpUnclamped(left, right, u) + Vector3::up() * 0.3f;
          bool cold = chain.GetInterface(point) == i;
          bool hinted = chain.GetInterface(point, WrapIndex(i - 1, n)) == i;
          if (!cold || !hinted) {
            ++misplaced;
            ADD_FAILURE() << file.name << " section " << i << " u " << u << " v " << v << " cold "
                          << chain.GetInterface(point) << " hinted " << chain.GetInterface(point, i - 1);
          }
          if (misplaced > 5) return;
        }
    }
  }
}

TEST_P(ShippedTrack, LaneSpeedsAdaptToTheCarByTheFormula) {
  for (const TrackChainFile& file : Variants(GetParam())) {
    for (float performance : {-20.0f, 0.0f, 35.0f}) {
      RaceTrackChain adapted = file.chain;
      adapted.AdaptToCar(performance);
      const float min = file.chain._autopop_MinSpeed;
      for (int i = 0; i < adapted.GetInterfaceCount(); ++i)
        for (int j = 0; j < adapted.GetInterface(i)->raceLineNodeCount(); ++j) {
          float before = file.chain.GetInterface(i)->GetRaceLineNode(j)->speed();
          float expected = before > min ? min + (before - min) * (1 + performance / 100) : before;
          ASSERT_FLOAT_EQ(adapted.GetInterface(i)->GetRaceLineNode(j)->speed(), expected) << file.name << " " << i;
        }
    }
  }
}

TEST_P(ShippedTrack, SceneLoadsOnAWorkerAndBuildsItsObjects) {
  kestrova::testing::TestWorld world;
  RegisterTrackScenes(world.engine(), kData);
  auto op = world.scenes().LoadSceneAsync(GetParam());
  ASSERT_NE(op, nullptr);
  ASSERT_TRUE(world.StepUntil([&] { return op->isDone(); }, 50000));
  EXPECT_FALSE(op->failed()) << op->error();
  EXPECT_EQ(world.log().CountAt(LogLevel::Error), 0);

  RaceTrackManager* manager = RaceTrackManager::instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_NE(manager->gameObject().name.find("ManagerA"), std::string::npos);
  EXPECT_GT(manager->GetInterfaceCount(), 100);
  for (const TrackVariantEntry& v : Layout(GetParam()).variants)
    EXPECT_NE(TemplateCatalog::Find(v.name), nullptr) << v.name;

  GameObject* track = GameObject::Find("Track");
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->transform().Find("StartLines")->childCount(), 5);
  EXPECT_EQ(track->transform().Find("Blockers_Race")->childCount(),
            track->transform().Find("BlockersColliderParent")->childCount());
  auto* meshes = track->GetComponent<TrackMeshes>();
  ASSERT_NE(meshes, nullptr);
  EXPECT_GT(meshes->pieces.size(), 4u);
  EXPECT_FALSE(GameObject::FindGameObjectsWithTag("Road").empty());
  EXPECT_FALSE(GameObject::FindGameObjectsWithTag("RoadSide").empty());

  // A race launch puts a test drive in place: its brake zones come with it.
  const Prefab* testDrive = nullptr;
  for (const TrackVariantEntry& v : Layout(GetParam()).variants)
    if (v.name.find("TestDrive") != std::string::npos) testDrive = TemplateCatalog::Find(v.name);
  ASSERT_NE(testDrive, nullptr);
  DestroyImmediate(&manager->gameObject());
  GameObject* replaced = Instantiate(*testDrive);
  EXPECT_EQ(RaceTrackManager::instance(), replaced->GetComponent<RaceTrackManager>());
  auto zones = replaced->GetComponentsInChildren<BrakeZone>();
  EXPECT_FALSE(zones.empty());
  auto* waypoints = replaced->GetComponent<WaypointsContainer>();
  ASSERT_NE(waypoints, nullptr);
  if (waypoints->mode != WaypointAutoGenerationMode::NONE) {
    EXPECT_FALSE(waypoints->waypoints.empty());
  }
}

TEST_P(ShippedTrack, HoldsTheInterfacesEveryChallengeNames) {
  RecordsResult records = LoadGameRecords(std::filesystem::path(kData) / "records");
  ASSERT_TRUE(records.ok()) << (records.errors.empty() ? "" : records.errors.front().ToString());
  TrackSceneLayout layout = Layout(GetParam());
  std::vector<TrackChainFile> chains = Variants(GetParam());
  int checked = 0;
  for (const auto& challenge : records.records->challenges) {
    if (challenge->sceneName != GetParam()) continue;
    const TrackChainFile* chain = nullptr;
    for (const TrackChainFile& c : chains)
      if (c.name == challenge->trackManager) chain = &c;
    ASSERT_NE(chain, nullptr) << challenge->name << " names " << challenge->trackManager;
    int n = chain->chain.GetInterfaceCount();
    EXPECT_LT(challenge->playerSpawnInterface, n) << challenge->name;
    EXPECT_LT(challenge->aiSpawnInterface, n) << challenge->name;
    EXPECT_LT(challenge->endChallengeInterface, n) << challenge->name;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(TrackScenes, ABrokenChainIsReportedAndTheSceneStaysEmpty) {
  // A copy of the circuit's data where one variant's chain has lost the lanes of interface 3.
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "kestrova_broken_track";
  fs::remove_all(dir);
  fs::create_directories(dir / "tracks");
  fs::copy_file(kData + "/tracks/Race_Circuit.json", dir / "tracks" / "Race_Circuit.json");
  for (const TrackVariantEntry& v : Layout("Race_Circuit").variants) {
    TrackChainLoadResult r = LoadTrackChainFile(kData + "/" + v.chain);
    ASSERT_TRUE(r.ok) << r.error;
    std::string text = SerializeTrackChain(r.file);
    if (v.name.find("ManagerB") != std::string::npos) {
      nlohmann::json j = nlohmann::json::parse(text);
      j["interfaces"][3]["lanes"] = nlohmann::json::array();
      text = j.dump();
    }
    std::ofstream(dir / v.chain) << text;
  }
  kestrova::testing::TestWorld world;
  RegisterTrackScenes(world.engine(), dir.string());
  world.scenes().LoadScene("Race_Circuit");
  bool reported = false;
  for (const LogEntry& e : world.log().Entries())
    reported |= e.level == LogLevel::Error &&
                e.message.find("Circuit_RaceTrackManagerB.json: interface 3: has no lane") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_EQ(RaceTrackManager::instance(), nullptr);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Tracks, ShippedTrack, ::testing::Values("Race_Circuit", "Coast_Road_new"));

}  // namespace
}  // namespace kestrova
