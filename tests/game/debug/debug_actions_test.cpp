/*
 * Runs the one-shot debug actions and the scenery switches against a CoreGame and checks what they
 * leave in the profile, the preferences, the cloud, the log and the scene. The actions take no
 * arguments: they are called on DebugOptions::Current() and act on the game built at the start of
 * the test. Scenery is different, as a TrunkDebug component has to be in the scene and a frame has
 * to pass before a changed switch shows.
 */
#include "game/debug/debug_actions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/debug/debug_options.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova {
namespace {

std::vector<std::string> Owned(const PlayerData& profile) {
  std::vector<std::string> ids;
  for (const CarPlayerValues& car : profile.unlockedCars) ids.push_back(car.carID);
  return ids;
}

TEST(DebugActions, AddAllCarsAddsTheMissingOnesInTableOrder) {
  testing::CoreGame game;
  DebugOptions::Current().AddAllCars();
  // The first two are the cars the profile starts with, so the additions must be appended behind
  // them.
  EXPECT_EQ(Owned(game.profile()), (std::vector<std::string>{"Q17", "RZ64", "DRN", "Q58", "HL5", "MIRO"}));
  std::vector<std::string> added;
  for (const LogEntry& e : game.world().log().Entries())
    if (e.message.rfind("Adding ", 0) == 0 && e.message.find("unlocked") == std::string::npos)
      added.push_back(e.message);
  // Only the four missing cars are announced; messages that also contain "unlocked" are filtered
  // out above.
  EXPECT_EQ(added, (std::vector<std::string>{"Adding DRN", "Adding Q58", "Adding HL5", "Adding MIRO"}));
  EXPECT_FALSE(game.world().log().Contains("Adding Q17 CLS"));
}

TEST(DebugActions, AFullGarageTakesNoCar) {
  testing::CoreGame game;
  // As many anchors as owned cars means 2 of 2 places are taken, which leaves none for another
  // car.
  game.gm().carAnchors.resize(game.profile().unlockedCars.size());
  DebugOptions::Current().AddHL5();
  EXPECT_EQ(Owned(game.profile()).size(), 2u);
  EXPECT_FALSE(game.world().log().Contains("Adding HL5"));
}

TEST(DebugActions, GetAllTrophiesGivesEveryChallengeABestResult) {
  testing::CoreGame game;
  const ChallengeDefinition* first = game.gm().validCarDef.front()->challenges.front();
  // A result stored before the action runs, to show that it is not overwritten by the challenge's
  // target.
  game.profile().challengeScores[first->name] = 12.5f;
  DebugOptions::Current().GetAllTrophies();
  std::size_t all = 0;
  for (const CarDefinition* car : game.gm().validCarDef) all += car->challenges.size();
  // The count covers the challenges of every valid car, including the one that already had a
  // result.
  EXPECT_EQ(game.profile().completedChallenges, static_cast<int>(all));
  EXPECT_FLOAT_EQ(game.profile().challengeScores[first->name], 12.5f);  // a best result is kept
  const ChallengeDefinition* second = game.gm().validCarDef.front()->challenges[1];
  // This challenge had no result beforehand, so it receives exactly its target score.
  EXPECT_FLOAT_EQ(game.profile().challengeScores[second->name], second->targetScore);
}

TEST(DebugActions, ClearSavedDataWithAndWithoutGhosts) {
  for (bool withGhosts : {false, true}) {
    testing::CoreGame game({.withCloud = true});
    // The cloud becomes ready only as the world steps, so wait for it before storing the value
    // that has to vanish from both stores.
    game.world().StepUntil([&] { return game.cloud()->IsInitialized(); });
    game.profile().SetInt("Points", 300);
    std::filesystem::path ghosts = std::filesystem::path(Application::persistentDataPath()) / "GhostTimers";
    if (withGhosts) {
      std::filesystem::create_directories(ghosts);
      ASSERT_TRUE(Files::WriteAllText((ghosts / "Circuit_01.txt").string(), "0  0  0  0  0  0  1\n"));
    }
    game.profile().challengeCompletion.push_back("Circuit_01");
    DebugOptions::Current().ClearSavedData();
    EXPECT_FALSE(PlayerPrefs::HasKey("Points"));
    EXPECT_FALSE(game.cloud()->HasKey("Points"));
    EXPECT_TRUE(game.profile().challengeCompletion.empty());
    EXPECT_TRUE(game.world().log().Contains("Remove all keys"));
    // Each pass logs just one of the two ghost messages, depending on whether the folder existed.
    EXPECT_EQ(game.world().log().Contains("Ghosts folder not found."), !withGhosts);
    EXPECT_EQ(game.world().log().Contains("Deleting ghosts"), withGhosts);
    EXPECT_FALSE(std::filesystem::exists(ghosts));
  }
}

TEST(DebugActions, SceneryGroupsFollowTheirSwitchWithinAFrame) {
  testing::CoreGame game;
  GameObject* road = GameObject::Create("Road piece");
  road->tag = "Road";
  GameObject* tree = GameObject::Create("Tree");
  tree->tag = "Vegetation";
  GameObject::Create("Switcher")->AddComponent<TrunkDebug>();
  // The component applies the switches during a step, so each change below is followed by one step
  // before its check.
  game.world().Step();
  EXPECT_TRUE(road->activeSelf());
  DebugOptions& options = DebugOptions::Current();
  options.roadsActive = false;
  game.world().Step();
  EXPECT_FALSE(road->activeSelf());
  // The switch works by tag: turning off "Road" leaves the "Vegetation" object active.
  EXPECT_TRUE(tree->activeSelf());
  options.roadsActive = true;
  game.world().Step();
  EXPECT_TRUE(road->activeSelf());
}

}  // namespace
}  // namespace kestrova
