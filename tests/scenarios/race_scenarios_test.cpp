#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/core/player_data.h"
#include "game/core/scene_names.h"
#include "game/driving/player_car_controller.h"
#include "game/driving/ui_dashboard_display.h"
#include "platform/physics.h"
#include "platform/scheduling.h"
#include "platform/vehicle.h"
#include "tests/scenarios/race_scenario_fixture.h"

namespace kestrova::testing {
namespace {

int CarCount() { return static_cast<int>(GameObject::FindObjectsOfType<CarController>().size()); }

TEST(RaceScenarios, ARaceGoesFromTheGarageThroughTheLoadingScreenToResultsAndBack) {
  RaceScenario game;
  game.Start("Q17_Circuit_Race");
  ASSERT_TRUE(game.RunUntil(RaceSequence::COUNTDOWN, 30));
  // One tap took the session from LOAD through the track swap and the spawn.
  EXPECT_TRUE(game.world().log().Contains("New state : SPAWN"));
  EXPECT_EQ(CarCount(), 2);
  EXPECT_EQ(Engine::Current().scenes().GetActiveScene()->name(), scene_names::kRaceCircuit);
  ASSERT_TRUE(game.RunUntil(RaceSequence::RESULTS, 600));
  RaceSequenceManager& race = *game.race();
  const int offered = race.lastResult.recorded ? 1 : 0;
  EXPECT_EQ(game.world().log().Count("Challenge ended, setting score"), offered);
  EXPECT_EQ(static_cast<int>(game.leaderboards().reports.size()), offered);
  if (race.playerVictory) {
    EXPECT_EQ(game.leaderboards().reports[0].id, "Q17_Circuit_Race_BE");
    EXPECT_TRUE(PlayerData::instance()->IsChallengeCompleted(*game.records().FindChallenge("Q17_Circuit_Race")));
  } else {
    EXPECT_GT(race.opponentTimer, 0);
  }
  game.Step(static_cast<int>(21 / Time::fixedDeltaTime()));
  EXPECT_EQ(Engine::Current().scenes().GetActiveScene()->name(), scene_names::kGarage);
  EXPECT_EQ(game.world().log().Count("Challenge ended, setting score"), offered);
}

TEST(RaceScenarios, ATopSpeedRunIsScoredAtItsEndInterfaceWithTheShownSpeed) {
  RaceScenario game;
  game.Start("Q17_Circuit_TopSpeed");
  ASSERT_TRUE(game.RunUntil(RaceSequence::RESULTS, 300));
  RaceSequenceManager& race = *game.race();
  EXPECT_GT(race.maxSpeed, 100);
  EXPECT_FLOAT_EQ(race.lastResult.score, race.maxSpeed);
  EXPECT_TRUE(race.lastResult.recorded);
  EXPECT_FLOAT_EQ(PlayerData::instance()->challengeScores["Q17_Circuit_TopSpeed"], race.maxSpeed);
}

TEST(RaceScenarios, ADeliveryCarDrivenIntoABlockIsDestroyed) {
  RaceScenario game;
  game.Start("Q17_Coast_Delivery");
  ASSERT_TRUE(game.RunUntil(RaceSequence::DRIVE, 30));
  GameObject* car = game.launch().playerCar.get();
  ASSERT_NE(car, nullptr);
  car->GetComponent<PlayerCarController>()->maxDamage = 5;
  // A wall across the road some way ahead.
  GameObject* wall = GameObject::Create("Test wall");
  wall->transform().SetPosition(car->transform().position() + car->transform().forward() * 60);
  wall->transform().SetRotation(car->transform().rotation());
  wall->AddComponent<BoxCollider>()->size = {40, 6, 2};
  ASSERT_TRUE(game.RunUntil(RaceSequence::RESULTS, 60));
  EXPECT_TRUE(game.race()->lastResult.destroyed);
  EXPECT_FALSE(game.race()->lastResult.recorded);
  EXPECT_FALSE(PlayerData::instance()->challengeScores.count("Q17_Coast_Delivery"));
}

TEST(RaceScenarios, PauseFreezesTheCarsAndAReloadInPlaceRestartsTheRace) {
  RaceScenario game;
  game.Start("Q17_Circuit_Race");
  ASSERT_TRUE(game.RunUntil(RaceSequence::DRIVE, 30));
  game.Step(200);
  RaceSequenceManager& race = *game.race();
  GameObject* car = game.launch().playerCar.get();
  race.PauseGame();
  const Vector3 at = car->transform().position();
  const float timer = race.raceTimer;
  game.Step(100);
  EXPECT_EQ(car->transform().position(), at);
  EXPECT_EQ(race.raceTimer, timer);

  ASSERT_EQ(Engine::Current().scenes().sceneCount(), 1);
  race.ReloadRace();
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(race.current(), RaceSequence::COUNTDOWN);
  game.Step(1);
  EXPECT_EQ(CarCount(), 2);
  ASSERT_TRUE(game.RunUntil(RaceSequence::DRIVE, 10));
  game.Step(100);
  EXPECT_NEAR(race.raceTimer, 2.0f, 0.05f);
  EXPECT_GT(game.launch().playerCar->GetComponent<CarController>()->speed(), 5);
}

TEST(RaceScenarios, ATrackThatFailsToLoadMidLaunchReturnsToTheGarage) {
  TempFolder data;
  const std::filesystem::path tracks = std::filesystem::path(KESTROVA_SOURCE_DATA_DIR) / "tracks";
  std::filesystem::create_directories(data.path() / "tracks");
  std::filesystem::copy(tracks / "Race_Circuit.json", data.path() / "tracks" / "Race_Circuit.json");
  for (const char* variant : {"A", "B", "C", "CRev", "D"})
    std::ofstream(data.path() / "tracks" / ("Circuit_RaceTrackManager" + std::string(variant) + ".json")) << "{ broken";
  RaceScenario game(true, data.path().string());
  game.Start("Q17_Circuit_Race");
  game.Step(static_cast<int>(15 / Time::fixedDeltaTime()));
  EXPECT_TRUE(game.world().log().Contains("not built"));
  EXPECT_EQ(Engine::Current().scenes().GetActiveScene()->name(), scene_names::kGarage);
  EXPECT_EQ(game.race(), nullptr);
}

}  // namespace
}  // namespace kestrova::testing
