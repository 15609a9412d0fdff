// Checks over the two shipped tracks: every variant loads, every point of the road is placed
// in its own section, lane speeds adapt by the formula, and the scenes build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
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

// The paths in the scene layouts, such as a variant's chain and minimap, are relative to this
// directory, so the tests below join them to it.
const std::string kData = KESTROVA_SOURCE_DATA_DIR;

// Parses one scene's layout afresh at each call. A parse error is recorded with EXPECT, not
// ASSERT, because a helper that returns a value can't use the fatal form; the caller then goes on
// with whatever layout came back.
TrackSceneLayout Layout(const std::string& scene) {
  std::ifstream in(kData + "/tracks/" + scene + ".json");
  std::ostringstream text;
  text << in.rdbuf();
  TrackSceneLayoutResult r = ParseTrackSceneLayout(text.str(), scene);
  EXPECT_TRUE(r.ok) << r.error;
  return r.layout;
}

// Loads the chain of each variant in the order the layout lists them. That order is a promise:
// StartGridsStandOnStraights pairs chain v with layout entry v by index alone.
std::vector<TrackChainFile> Variants(const std::string& scene) {
  std::vector<TrackChainFile> out;
  for (const TrackVariantEntry& v : Layout(scene).variants) {
    TrackChainLoadResult r = LoadTrackChainFile(kData + "/" + v.chain);
    EXPECT_TRUE(r.ok) << r.error;
    out.push_back(std::move(r.file));
  }
  return out;
}

// The parameter is a scene name, which serves both as the name of the layout file and as the name
// the scene is loaded under.
class ShippedTrack : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedTrack, NamesEveryVariantTheRecordsUse) {
  TrackSceneLayout layout = Layout(GetParam());
  for (const char* variant : {"ManagerA", "ManagerB", "ManagerC", "ManagerCRev", "ManagerD", "TestDrive"}) {
    int found = 0;
    // Variant names carry a prefix for their track, as in Circuit_RaceTrackManagerB, so the short
    // name is looked for anywhere inside. The comparison yields 0 or 1, which adds up to a count.
    for (const TrackVariantEntry& v : layout.variants) found += v.name.find(variant) != std::string::npos;
    EXPECT_GE(found, 1) << variant;
  }
  for (const TrackVariantEntry& v : layout.variants) {
    // Only opening the file is tested; the image itself is not decoded.
    std::ifstream minimap(kData + "/" + v.minimap);
    EXPECT_TRUE(minimap.good()) << v.minimap;
  }
  EXPECT_FALSE(layout.brakeZones.empty());
  EXPECT_FALSE(layout.roadBlocks.empty());
}

// Section i is the stretch from interface i - 1 to interface i, and section 0 closes the loop from
// the last interface. The test places 15 points in each section and asks the chain for the section
// of each, once without a hint and once with one.
TEST_P(ShippedTrack, EveryPointOfTheRoadLiesInItsOwnSection) {
  for (const TrackChainFile& file : Variants(GetParam())) {
    const RaceTrackChain& chain = file.chain;
    int n = chain.GetInterfaceCount();
    int misplaced = 0;
    for (int i = 0; i < n; ++i) {
      // For i = 0 the index -1 wraps to n - 1, which makes the closing section an ordinary case.
      const TrackInterface& p = *chain.GetInterface(WrapIndex(i - 1, n));
      const TrackInterface& c = *chain.GetInterface(i);
      // v runs along the section and u across it. Both stop short of 0 and 1, because a point
      // exactly on a shared edge could be counted to either neighbour.
      for (float v : {0.05f, 0.5f, 0.95f})
        for (float u : {0.03f, 0.25f, 0.5f, 0.75f, 0.97f}) {
          Vector3 left = Vector3::LerpUnclamped(p.leftWallNode(), c.leftWallNode(), v);
          Vector3 right = Vector3::LerpUnclamped(p.rightWallNode(), c.rightWallNode(), v);
          // The point is raised 0.3 above the surface, so the lookup has to cope with positions
          // that don't lie exactly on the road.
          Vector3 point = Vector3::LerpUnclamped(left, right, u) + Vector3::up() * 0.3f;
          bool cold = chain.GetInterface(point) == i;
          // The hint is the section before the right one, as for a car that has just crossed an
          // interface. Both lookups must agree on i, or the answer would depend on where the
          // search began.
          bool hinted = chain.GetInterface(point, WrapIndex(i - 1, n)) == i;
          if (!cold || !hinted) {
            ++misplaced;
            ADD_FAILURE() << file.name << " section " << i << " u " << u << " v " << v << " cold "
                          << chain.GetInterface(point) << " hinted " << chain.GetInterface(point, i - 1);
          }
          // The sixth misplaced point in a variant ends the whole test, to keep one bad chain from
          // flooding the output. Variants after it are then not checked.
          if (misplaced > 5) return;
        }
    }
  }
}

// Heading in degrees, 0 along +z and 90 along +x. The height is ignored, so a climb doesn't count
// as a turn.
float YawOf(Vector3 v) { return std::atan2(v.x, v.z) * 57.29578f; }
// The remainder brings the difference into -180 to 180 before the sign is dropped: 350 and 10
// differ by 340, which becomes -20 and so 20 degrees.
float YawDifference(float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)); }

TEST_P(ShippedTrack, CrossSectionsFaceAlongTheRoadInEveryVariant) {
  // Reversed variants included: a cross-section turned off the road pulls its walls in.
  for (const TrackChainFile& file : Variants(GetParam())) {
    const RaceTrackChain& chain = file.chain;
    const int n = chain.GetInterfaceCount();
    for (int i = 0; i < n; ++i) {
      // The look axis follows the road: it may differ from the mean of the sections either side
      // by half a section's turn (where a bend begins or turns the other way), not by a whole.
      auto section = [&](int k) {
        // This is the heading of section k, from interface k - 1 to interface k. Wrapping both
        // ends lets the calls below ask for i - 1 and i + 2 near the seam.
        return YawOf(chain.GetInterface(WrapIndex(k, n))->position() -
                     chain.GetInterface(WrapIndex(k - 1, n))->position());
      };
      const float look = YawOf(chain.GetInterface(i)->look());
      const float before = section(i), after = section(i + 1);
      // Half the shortest turn is added to the first heading, since a plain average fails across
      // north. From 350 to 10 the turn is 20, so the mean is 360, which YawDifference treats as 0;
      // a plain average would give 180.
      const float mean = before + std::remainder(after - before, 360.0f) * 0.5f;
      // The sharpest of the three turns around the interface sets the tolerance, so an interface
      // on a still straight section is judged by the bend that starts right next to it.
      const float turn = std::max(
          {YawDifference(section(i - 1), before), YawDifference(before, after), YawDifference(after, section(i + 2))});
      // The factor 0.6 leaves a little room above the half turn, and the 1 degree keeps straights,
      // where the turn is near 0, from failing on rounding. A turn of 10 degrees allows a
      // deviation of 7.
      ASSERT_LE(YawDifference(look, mean), 0.6f * turn + 1.0f)
          << file.name << " interface " << i << ": look " << look << ", sections " << before << " and " << after;
    }
  }
}

// The start interface and the five on either side must look within 5 degrees of the start's own
// heading.
TEST_P(ShippedTrack, StartGridsStandOnStraights) {
  const TrackSceneLayout layout = Layout(GetParam());
  const std::vector<TrackChainFile> chains = Variants(GetParam());
  for (size_t v = 0; v < chains.size(); ++v) {
    const RaceTrackChain& chain = chains[v].chain;
    // The start index comes from the layout entry, while the interfaces come from the chain file,
    // so this also ties the two files together.
    const int n = chain.GetInterfaceCount(), start = layout.variants[v].startInterface;
    const float heading = YawOf(chain.GetInterface(start)->look());
    // The start may lie close to interface 0, so the window wraps round the end of the chain.
    for (int k = -5; k <= 5; ++k)
      EXPECT_LE(YawDifference(YawOf(chain.GetInterface(WrapIndex(start + k, n))->look()), heading), 5.0f)
          << chains[v].name << " interface " << start + k;
  }
}

TEST_P(ShippedTrack, LaneSpeedsAdaptToTheCarByTheFormula) {
  for (const TrackChainFile& file : Variants(GetParam())) {
    // A slower car, an unchanged one and a faster one. With a minimum of 50, a lane at 150 becomes
    // 130, 150 and 185.
    for (float performance : {-20.0f, 0.0f, 35.0f}) {
      // The copy is adapted while file.chain keeps the speeds as loaded. The comparison below
      // relies on the copy having lanes of its own.
      RaceTrackChain adapted = file.chain;
      adapted.AdaptToCar(performance);
      const float min = file.chain._autopop_MinSpeed;
      for (int i = 0; i < adapted.GetInterfaceCount(); ++i)
        for (int j = 0; j < adapted.GetInterface(i)->raceLineNodeCount(); ++j) {
          float before = file.chain.GetInterface(i)->GetRaceLineNode(j)->speed();
          // Only the part above the minimum is scaled. A speed at or below it stays as it is, so
          // even a strong negative performance can't push lanes under that floor.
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
  // The load needs the world to be stepped before it can finish; the limit turns a load that never
  // ends into a failure instead of a hang.
  ASSERT_TRUE(world.StepUntil([&] { return op->isDone(); }, 50000));
  EXPECT_FALSE(op->failed()) << op->error();
  // An operation can finish without failing and still have logged an error on the way, so the log
  // is checked as well.
  EXPECT_EQ(world.log().CountAt(LogLevel::Error), 0);

  RaceTrackManager* manager = RaceTrackManager::instance();
  ASSERT_NE(manager, nullptr);
  // A plain scene load puts the ManagerA variant in place. The others are only registered as
  // templates under their names, ready to be instantiated.
  EXPECT_NE(manager->gameObject().name.find("ManagerA"), std::string::npos);
  EXPECT_GT(manager->GetInterfaceCount(), 100);
  for (const TrackVariantEntry& v : Layout(GetParam()).variants)
    EXPECT_NE(TemplateCatalog::Find(v.name), nullptr) << v.name;

  GameObject* track = GameObject::Find("Track");
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->transform().Find("StartLines")->childCount(), 5);
  // The blockers and their colliders hang under separate parents, so equal counts are what shows
  // that the two sets belong together.
  EXPECT_EQ(track->transform().Find("Blockers_Race")->childCount(),
            track->transform().Find("BlockersColliderParent")->childCount());
  auto* meshes = track->GetComponent<TrackMeshes>();
  ASSERT_NE(meshes, nullptr);
  EXPECT_GT(meshes->pieces.size(), 4u);
  // The developer switches hide scenery by these groups; the coast has rocks, the circuit none.
  std::vector<std::string> groups{"Road", "RoadSide", "Vegetation", "Extra"};
  if (std::string(GetParam()) == "Coast_Road_new") groups.push_back("Rocks");
  for (const std::string& tag : groups) EXPECT_FALSE(GameObject::FindGameObjectsWithTag(tag).empty()) << tag;

  // A race launch puts a test drive in place: its brake zones come with it.
  const Prefab* testDrive = nullptr;
  // The prefab is looked up by the variant's full name, as the short form is only part of it.
  for (const TrackVariantEntry& v : Layout(GetParam()).variants)
    if (v.name.find("TestDrive") != std::string::npos) testDrive = TemplateCatalog::Find(v.name);
  ASSERT_NE(testDrive, nullptr);
  // The old manager has to be gone at once, before the new one is created, so that the instance
  // check below can only be met by the replacement.
  DestroyImmediate(&manager->gameObject());
  GameObject* replaced = Instantiate(*testDrive);
  EXPECT_EQ(RaceTrackManager::instance(), replaced->GetComponent<RaceTrackManager>());
  auto zones = replaced->GetComponentsInChildren<BrakeZone>();
  EXPECT_FALSE(zones.empty());
  auto* waypoints = replaced->GetComponent<WaypointsContainer>();
  ASSERT_NE(waypoints, nullptr);
  // A variant with mode NONE generates no waypoints, so an empty list is only a failure for the
  // other modes.
  if (waypoints->mode != WaypointAutoGenerationMode::NONE) {
    EXPECT_FALSE(waypoints->waypoints.empty());
  }
}

TEST_P(ShippedTrack, HoldsTheInterfacesEveryChallengeNames) {
  RecordsResult records = LoadGameRecords(std::filesystem::path(kData) / "records");
  // The message takes the first error if there is one, because front() on an empty list is
  // undefined.
  ASSERT_TRUE(records.ok()) << (records.errors.empty() ? "" : records.errors.front().ToString());
  TrackSceneLayout layout = Layout(GetParam());
  std::vector<TrackChainFile> chains = Variants(GetParam());
  int checked = 0;
  for (const auto& challenge : records.records->challenges) {
    // The records hold the challenges of both tracks; those of the other scene are checked in that
    // scene's own run.
    if (challenge->sceneName != GetParam()) continue;
    const TrackChainFile* chain = nullptr;
    for (const TrackChainFile& c : chains)
      if (c.name == challenge->trackManager) chain = &c;
    // This has to be fatal, because the pointer is used on the next line.
    ASSERT_NE(chain, nullptr) << challenge->name << " names " << challenge->trackManager;
    int n = chain->chain.GetInterfaceCount();
    // Interface indices count from 0, so n itself is already outside the chain.
    EXPECT_LT(challenge->playerSpawnInterface, n) << challenge->name;
    EXPECT_LT(challenge->aiSpawnInterface, n) << challenge->name;
    EXPECT_LT(challenge->endChallengeInterface, n) << challenge->name;
    ++checked;
  }
  // Without this count the test would pass if no challenge named the scene at all.
  EXPECT_GT(checked, 0);
}

TEST(TrackScenes, BrokenDataIsReportedAndTheSceneStaysEmpty) {
  // Copies of the circuit's data with one fault each, in the ManagerB variant's chain or in
  // its entry of the scene layout.
  struct Case {
    const char* fault;
    // Each case sets one of the two edits and leaves the other null, so the message it expects can
    // only stem from a single fault.
    std::function<void(nlohmann::json& chain)> editChain;
    std::function<void(nlohmann::ordered_json& variant)> editLayout;
    const char* says;
  };
  const Case cases[] = {
      {"lanes lost", [](nlohmann::json& c) { c["interfaces"][3]["lanes"] = nlohmann::json::array(); }, nullptr,
       "Circuit_RaceTrackManagerB.json: interface 3: has no lane"},
      {"one interface", [](nlohmann::json& c) { c["interfaces"] = nlohmann::json::array({c["interfaces"][0]}); },
       nullptr, "Circuit_RaceTrackManagerB.json: interfaces holds 1, a closed chain needs at least 2"},
      {"start beyond the chain", nullptr, [](nlohmann::ordered_json& v) { v["startInterface"] = 100000; },
       "Race_Circuit.json: variant Circuit_RaceTrackManagerB: startInterface 100000 is outside the chain"},
      {"start before the chain", nullptr, [](nlohmann::ordered_json& v) { v["startInterface"] = -1; },
       "Race_Circuit.json: variant Circuit_RaceTrackManagerB: startInterface -1 is outside the chain"},
  };
  namespace fs = std::filesystem;
  for (const Case& c : cases) {
    const fs::path dir = fs::temp_directory_path() / "kestrova_broken_track";
    // All cases share one directory name, so leftovers of an aborted run are cleared before
    // anything is written.
    fs::remove_all(dir);
    fs::create_directories(dir / "tracks");
    std::ifstream layoutIn(kData + "/tracks/Race_Circuit.json");
    // The ordered JSON type keeps the keys in the order of the file when the layout is written out
    // again.
    nlohmann::ordered_json layout = nlohmann::ordered_json::parse(layoutIn);
    // The chain of each variant is copied, since the layout refers to them all. The loop variable
    // is a reference, so editLayout changes the document that is saved after the loop.
    for (auto& v : layout["variants"]) {
      const std::string name = v["name"];
      std::ifstream chainIn(kData + "/" + std::string(v["chain"]));
      nlohmann::json chain = nlohmann::json::parse(chainIn);
      if (name == "Circuit_RaceTrackManagerB" && c.editChain) c.editChain(chain);
      if (name == "Circuit_RaceTrackManagerB" && c.editLayout) c.editLayout(v);
      // The temporary stream is closed at the end of the statement, so the file is complete before
      // the scene reads it.
      std::ofstream(dir / std::string(v["chain"])) << chain.dump();
    }
    std::ofstream(dir / "tracks" / "Race_Circuit.json") << layout.dump();
    // A new world for each case starts with an empty log and no objects, so one case can't satisfy
    // the checks of the next.
    kestrova::testing::TestWorld world;
    RegisterTrackScenes(world.engine(), dir.string());
    world.scenes().LoadScene("Race_Circuit");
    bool reported = false;
    // The expected text may stand anywhere in an error, with a path or prefix around it.
    for (const LogEntry& e : world.log().Entries())
      reported |= e.level == LogLevel::Error && e.message.find(c.says) != std::string::npos;
    EXPECT_TRUE(reported) << c.fault;
    // One broken variant must keep the whole scene from being built, even though the other chains
    // are sound.
    EXPECT_EQ(RaceTrackManager::instance(), nullptr) << c.fault;
    EXPECT_EQ(GameObject::Find("Track"), nullptr) << c.fault;
    fs::remove_all(dir);
  }
}

// Runs each ShippedTrack test once per scene, so a new track joins all of these checks by being
// added here.
INSTANTIATE_TEST_SUITE_P(Tracks, ShippedTrack, ::testing::Values("Race_Circuit", "Coast_Road_new"));

}  // namespace
}  // namespace kestrova
