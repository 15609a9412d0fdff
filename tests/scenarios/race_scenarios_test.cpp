#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/core/player_data.h"
#include "game/core/records_loader.h"
#include "game/core/scene_names.h"
#include "game/driving/player_car_controller.h"
#include "game/driving/ui_dashboard_display.h"
#include "game/ghost/ghost_player.h"
#include "game/ghost/ghost_recorder.h"
#include "game/track/race_track_manager.h"
#include "game/track/track_chain_file.h"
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
  // The computer driver may win or lose, so the expected number of reports, 1 or 0, is taken from
  // the result itself.
  const int offered = race.lastResult.recorded ? 1 : 0;
  EXPECT_EQ(game.world().log().Count("Challenge ended, setting score"), offered);
  EXPECT_EQ(static_cast<int>(game.leaderboards().reports.size()), offered);
  if (race.playerVictory) {
    EXPECT_EQ(game.leaderboards().reports[0].id, "Q17_Circuit_Race_BE");
    EXPECT_TRUE(PlayerData::instance()->IsChallengeCompleted(*game.records().FindChallenge("Q17_Circuit_Race")));
  } else {
    EXPECT_GT(race.opponentTimer, 0);
  }
  // 21 seconds are 1050 frames, in which the results must give way to the garage with no call from
  // the test.
  game.Step(static_cast<int>(21 / Time::fixedDeltaTime()));
  EXPECT_EQ(Engine::Current().scenes().GetActiveScene()->name(), scene_names::kGarage);
  // The same count as before: going back must not score the race a second time.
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

// The computer driver of the player's car holds full throttle down the straight into the trap
// (its lane speeds are capped for the corner after it) and reaches the target.
TEST(RaceScenarios, TheComputerDriverRunsATopSpeedFlatOutIntoTheTrap) {
  RaceScenario game;
  game.Start("KB2_Circuit_TopSpeed");
  ASSERT_TRUE(game.RunUntil(RaceSequence::DRIVE, 30));
  CarController& car = *game.launch().playerCar->GetComponent<CarController>();
  std::vector<float> throttle;
  while (game.race()->current() == RaceSequence::DRIVE && game.race()->raceTimer < 120) {
    throttle.push_back(car.throttleInput);
    game.Step();
  }
  const auto lastSeconds = static_cast<std::ptrdiff_t>(8 / Time::fixedDeltaTime());
  ASSERT_GT(static_cast<std::ptrdiff_t>(throttle.size()), lastSeconds);
  EXPECT_FLOAT_EQ(*std::min_element(throttle.end() - lastSeconds, throttle.end()), 1);
  EXPECT_EQ(game.race()->lastResult.titleKey, "RacingHUD.Fast");
}

// The computer driver brakes early enough into the coast road's hairpins to stay off the walls,
// so the time-attack ghost it drives is a clean run.
TEST(RaceScenarios, TheComputerDriverTakesTheCoastHairpinsWithoutTouchingAWall) {
  RaceScenario game;
  int wallHits = 0;
  auto hits = VehicleSettings::Get().onPlayerCollision.Subscribe([&](CarController&, const Collision& collision) {
    if (collision.rigidbody || collision.contacts.empty()) return;
    const float into = std::fabs(Vector3::Dot(collision.relativeVelocity, collision.contacts[0].normal));
    if (into > 1) ++wallHits;  // a graze along the wall is not a hit
  });
  game.Start("Q58_Coast_TimeAttack");
  ASSERT_TRUE(game.RunUntil(RaceSequence::RESULTS, 400));
  hits.Unsubscribe();
  EXPECT_EQ(wallHits, 0);
}

TEST(RaceScenarios, ADeliveryCarDrivenIntoABlockIsDestroyed) {
  RaceScenario game;
  game.Start("Q17_Coast_Delivery");
  ASSERT_TRUE(game.RunUntil(RaceSequence::DRIVE, 30));
  GameObject* car = game.launch().playerCar.get();
  ASSERT_NE(car, nullptr);
  // Meant to be low enough for the one crash below to destroy the car.
  car->GetComponent<PlayerCarController>()->maxDamage = 5;
  // A wall across the road some way ahead.
  GameObject* wall = GameObject::Create("Test wall");
  wall->transform().SetPosition(car->transform().position() + car->transform().forward() * 60);
  wall->transform().SetRotation(car->transform().rotation());
  // 40 wide, 6 high and 2 thick; turned like the car, it stands with its broad side across the
  // way.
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
  // Checked before any step: the reload itself must end the pause and go back to the countdown.
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(race.current(), RaceSequence::COUNTDOWN);
  game.Step(1);
  // Two and not four: the cars from before the reload are gone.
  EXPECT_EQ(CarCount(), 2);
  ASSERT_TRUE(game.RunUntil(RaceSequence::DRIVE, 10));
  game.Step(100);
  // 100 steps of 0.02 s make 2.0 s. The race had already run 200 steps, or 4 s, before the pause,
  // so this also shows that the timer began again from zero.
  EXPECT_NEAR(race.raceTimer, 2.0f, 0.05f);
  EXPECT_GT(game.launch().playerCar->GetComponent<CarController>()->speed(), 5);
}

// Both cars on interface 2 of the circuit (at z = 20, facing +z, lanes at x = -4.2, 0, 4.2, all
// driven forward): the opponent takes the first lane of the race's direction, or the last
// lane when there is none; the player stands mirrored across the centre, 5 m back.
TEST(RaceScenarios, TheOpponentsLaneAndThePlayersPlaceOnASharedStart) {
  struct Case {
    bool directWay;
    float opponentX, playerX, opponentFacingZ;
  };
  // Forward, the opponent has the lane at -4.2 and the player its mirror, 4.2; reversed, the two
  // change sides and the opponent faces -z.
  for (const Case& c : {Case{true, -4.2f, 4.2f, 1}, Case{false, 4.2f, -4.2f, -1}}) {
    SCOPED_TRACE(c.directWay ? "forward" : "reversed");
    // The player's own car: a computer-driven player car would start on lane 0 instead.
    RaceScenario game(false);
    ChallengeDefinition challenge = *game.records().FindChallenge("Q17_Circuit_Race");
    challenge.name = "Test_Shared_Start";
    challenge.playerSpawnInterface = 2;
    challenge.aiSpawnInterface = 2;
    challenge.directWay = c.directWay;
    game.Start(challenge, "Q17");
    ASSERT_TRUE(game.RunUntil(RaceSequence::COUNTDOWN, 30));
    const Vector3 player = game.launch().playerCar->transform().position();
    const Transform& opponent = game.launch().opponentCar->transform();
    EXPECT_NEAR(opponent.position().x, c.opponentX, 0.3f);
    EXPECT_NEAR(opponent.position().z, 20, 0.3f);
    EXPECT_NEAR(opponent.forward().z, c.opponentFacingZ, 0.05f);
    EXPECT_NEAR(player.x, c.playerX, 0.3f);
    // 20 - 5 = 15 in both cases: the set-back follows the interface's own direction, not the
    // race's, or the reversed case would give 25.
    EXPECT_NEAR(player.z, 15, 0.3f);
  }
}

// The shipped Duels (copies: each test runs its own game on them).
std::vector<ChallengeDefinition> ShippedRaces() {
  std::vector<ChallengeDefinition> races;
  if (GameRecordsPtr records = LoadGameRecords(std::filesystem::path(KESTROVA_SOURCE_DATA_DIR) / "records").records)
    for (const auto& challenge : records->challenges)
      if (challenge->type == ChallengeType::RACE) races.push_back(*challenge);
  return races;
}

// Every shipped race starts both cars facing the way the run goes, and the opponent still
// drives that way a few seconds in: no race begins head-on.
TEST(RaceScenarios, EveryShippedRaceStartsBothCarsTheSameWay) {
  const std::vector<ChallengeDefinition> races = ShippedRaces();
  ASSERT_FALSE(races.empty());
  for (const ChallengeDefinition& race : races) {
    const ChallengeDefinition* challenge = &race;
    SCOPED_TRACE(challenge->name);
    RaceScenario game;
    game.Start(challenge->name);
    ASSERT_TRUE(game.RunUntil(RaceSequence::DRIVE, 30));
    const Transform& player = game.launch().playerCar->transform();
    const Transform& opponent = game.launch().opponentCar->transform();
    EXPECT_GT(Vector3::Dot(player.forward(), opponent.forward()), 0.9f);
    const Vector3 from = opponent.position();
    game.Step(static_cast<int>(3 / Time::fixedDeltaTime()));
    EXPECT_GT(Vector3::Dot(opponent.position() - from, player.forward()), 10);
  }
}

// A Duel is raced, not decided by the opponent's head start: every track variant a race runs
// on has two lanes of the race's way at every interface, room for the player to pass.
TEST(RaceScenarios, EveryRaceVariantHasRoomToOvertake) {
  for (const ChallengeDefinition& race : ShippedRaces()) {
    const ChallengeDefinition* challenge = &race;
    SCOPED_TRACE(challenge->name);
    TrackChainLoadResult track =
        LoadTrackChainFile(std::string(KESTROVA_SOURCE_DATA_DIR) + "/tracks/" + challenge->trackManager + ".json");
    ASSERT_TRUE(track.ok) << track.error;
    int narrow = 0;
    for (int i = 0; i < track.file.chain.GetInterfaceCount(); ++i) {
      const TrackInterface& ti = *track.file.chain.GetInterface(i);
      int lanes = 0;
      for (int k = 0; k < ti.raceLineNodeCount(); ++k) lanes += ti.GetRaceLineNode(k)->reverse() ? 0 : 1;
      narrow += lanes < 2 ? 1 : 0;
    }
    EXPECT_EQ(narrow, 0);
  }
}

// A Duel's opponent aims at its challenge's share of the lane speeds: a slower pace leaves it
// behind where the default pace takes it, with the computer at the player's wheel too.
TEST(RaceScenarios, TheOpponentRacesAtItsChallengesPace) {
  float covered[2] = {};
  const float paces[2] = {0.85f, 0.6f};
  for (int k = 0; k < 2; ++k) {
    RaceScenario game;
    ChallengeDefinition challenge = *game.records().FindChallenge("Q17_Circuit_Race");
    challenge.name = "Test_Paced_Race";
    challenge.opponentPace = paces[k];
    game.Start(challenge, "Q17");
    ASSERT_TRUE(game.RunUntil(RaceSequence::DRIVE, 30));
    const Vector3 from = game.launch().opponentCar->transform().position();
    game.Step(static_cast<int>(25 / Time::fixedDeltaTime()));
    covered[k] = Vector3::Distance(from, game.launch().opponentCar->transform().position());
  }
  EXPECT_GT(covered[1], 100);
  EXPECT_LT(covered[1], covered[0] * 0.9f);
}

TEST(RaceScenarios, ATimeAttackLeavesExactlyOneGhostAndARunWithoutOpponentNoSetBack) {
  RaceScenario game;
  GameObject* decoy = GameObject::Create("Old ghost");
  // Stands for a ghost left from an earlier race: it carries the tag and survives scene changes,
  // so the count below is 1 only if the launch removes it.
  decoy->tag = "Ghost";
  DontDestroyOnLoad(decoy);
  game.Start("Q17_Coast_TimeAttack");
  ASSERT_TRUE(game.RunUntil(RaceSequence::COUNTDOWN, 60));
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Ghost").size(), 1u);
  EXPECT_FALSE(game.launch().opponentCar);
  const TrackInterface& spawn = *RaceTrackManager::instance()->GetInterface(
      game.records().FindChallenge("Q17_Coast_TimeAttack")->playerSpawnInterface);
  const Vector3 offset = game.launch().playerCar->transform().position() - spawn.position();
  // The dot product keeps only the distance along the road, so the place across the lanes does not
  // matter. Under 0.5 m rules out the 5 m set-back the player gets on a start shared with an
  // opponent.
  EXPECT_LT(std::abs(Vector3::Dot(offset, spawn.look())), 0.5f);
}

TEST(RaceScenarios, ATimeAttackRacesTheShippedGhostWithGapsToTheResults) {
  RaceScenario game;
  game.Start("Q17_Coast_TimeAttack");
  ASSERT_TRUE(game.RunUntil(RaceSequence::DRIVE, 60));
  GhostPlayer* ghost = game.launch().ghostCar->GetComponent<GhostPlayer>();
  ASSERT_NE(ghost, nullptr);
  EXPECT_TRUE(ghost->isReplaying);
  EXPECT_TRUE(game.launch().playerCar->GetComponent<GhostRecorder>());
  const Vector3 start = ghost->transform().position();
  // The shipped ghost was driven by the same computer driver, so the two cars pass most
  // interfaces in the same step: the gap line shows the measured gaps however small.
  UIDashboardDisplay& hud = *UIDashboardDisplay::Find();
  bool gapShown = false;
  // At most 40000 steps, or 800 seconds of driving. gapShown stays true once set, so the text may
  // be empty again by the finish.
  for (int i = 0; i < 40000 && game.race()->current() == RaceSequence::DRIVE; ++i) {
    game.Step();
    gapShown = gapShown || !hud.GapTime->Info->text.empty();
  }
  EXPECT_GT(Vector3::Distance(ghost->transform().position(), start), 100);
  EXPECT_TRUE(gapShown);
  ASSERT_EQ(game.race()->current(), RaceSequence::RESULTS);
  EXPECT_TRUE(game.race()->lastResult.recorded);
}

TEST(RaceScenarios, ATrackThatFailsToLoadMidLaunchReturnsToTheGarage) {
  TempFolder data;
  const std::filesystem::path tracks = std::filesystem::path(KESTROVA_SOURCE_DATA_DIR) / "tracks";
  std::filesystem::create_directories(data.path() / "tracks");
  // The track's own file is good and only its variants are broken, so that the launch gets under
  // way before it fails.
  std::filesystem::copy(tracks / "Race_Circuit.json", data.path() / "tracks" / "Race_Circuit.json");
  for (const char* variant : {"A", "B", "C", "CRev", "D"})
    std::ofstream(data.path() / "tracks" / ("Circuit_RaceTrackManager" + std::string(variant) + ".json")) << "{ broken";
  RaceScenario game(true, data.path().string());
  game.Start("Q17_Circuit_Race");
  // RunUntil cannot wait for this, since it watches the race's state and the end expected here is
  // a scene without a race. 3000 frames are 60 seconds.
  EXPECT_TRUE(game.world().StepUntil(
      [] {
        Scene* active = Engine::Current().scenes().GetActiveScene();
        return active && active->name() == scene_names::kGarage;
      },
      3000, Time::fixedDeltaTime()));
  EXPECT_TRUE(game.world().log().Contains("not built"));
  EXPECT_EQ(game.race(), nullptr);
}

}  // namespace
}  // namespace kestrova::testing
