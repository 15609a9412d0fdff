// Two computer drivers on every race challenge: the player's car driven by the AI (the
// developer switch "playerIsAi") against the opponent, set up as the race launch does.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/ai/ai_car_controller.h"
#include "game/core/records_loader.h"
#include "game/debug/debug_options.h"
#include "game/driving/car_drivers.h"
#include "game/driving/player_car_controller.h"
#include "tests/game/ai/drivers_fixture.h"

namespace kestrova {
namespace {

using testing::DriversWorld;

const GameRecords& Records() {
  static const RecordsResult result = LoadGameRecords(std::filesystem::path(KESTROVA_SOURCE_DATA_DIR) / "records");
  return *result.records;
}

// Every race challenge of the shipped records, by name.
std::vector<std::string> RaceChallenges() {
  std::vector<std::string> out;
  for (const auto& c : Records().challenges)
    if (c->type == ChallengeType::RACE) out.push_back(c->name);
  return out;
}

// The switch is process-wide: set for one test, then put back.
struct PlayerIsAi {
  PlayerIsAi() { DebugOptions::Current().playerIsAi = true; }
  ~PlayerIsAi() { DebugOptions::Current().playerIsAi = false; }
};

class AiRace : public ::testing::TestWithParam<std::string> {};

TEST_P(AiRace, BothDriversFinishCloseTogetherWithoutDrivingThroughEachOther) {
  const ChallengeDefinition* c = Records().FindChallenge(GetParam());
  ASSERT_NE(c, nullptr);
  PlayerIsAi playerIsAi;  // outlives the world
  DriversWorld w;
  RaceTrackManager* track = w.LoadTrack(c->sceneName, c->trackManager);
  ASSERT_NE(track, nullptr) << c->name;
  w.StartSession(c->type, c->playerSpawnInterface, c->endChallengeInterface, c->lapNumber);
  w.challenge.aiSpawnInterface = c->aiSpawnInterface;
  w.challenge.directWay = c->directWay;
  // As the launch does it: the player's car on lane 0, 5 m behind its spawn interface, the
  // opponent on the first lane of the direction of travel (turned round for a reversed race).
  const TrackInterface& J = *track->GetInterface(c->aiSpawnInterface);
  int k = J.raceLineNodeCount() - 1;
  for (int i = 0; i < J.raceLineNodeCount(); ++i)
    if (J.GetRaceLineNode(i)->reverse() != c->directWay) {
      k = i;
      break;
    }
  CarController* playerCar = w.SpawnCar(c->playerSpawnInterface, 0, false, "Player");
  playerCar->transform().SetPosition(playerCar->transform().position() - playerCar->transform().forward() * 5);
  AddCarDrivers(playerCar->gameObject());
  VehicleSettings::Get().SetActivePlayerVehicle(playerCar);
  PlayerCarController* player = MakePlayerDriven(playerCar->gameObject());
  CarController* opponentCar = w.SpawnCar(c->aiSpawnInterface, k, !c->directWay, "Opponent");
  AddCarDrivers(opponentCar->gameObject());
  AICarController* opponent = MakeComputerDriven(opponentCar->gameObject(), !c->directWay, c->directWay ? k : 0);
  w.Steps(25);
  w.Drive();

  float closest = Mathf::Infinity;
  const int maxSteps = static_cast<int>(900 / testing::kStep);
  for (int step = 0; step < maxSteps && w.race->current() == RaceSequence::DRIVE; ++step) {
    w.Steps(1);
    closest =
        std::min(closest, Vector3::Distance(playerCar->transform().position(), opponentCar->transform().position()));
  }
  ASSERT_EQ(w.race->current(), RaceSequence::RESULTS) << c->name << ": the player's car did not finish";
  // The gap at the line: the opponent's lead when it arrived first, otherwise the last time gap
  // the session measured between the two cars.
  const float gap = opponent->hasArrived ? w.race->raceTimer - w.race->opponentTimer : -w.race->currentTimeGap;
  std::printf("%s%s: the player's car %s by %.1f s; closest approach %.2f m\n", c->name.c_str(),
              c->directWay ? "" : " (opponent reversed)", w.race->playerVictory ? "won" : "lost", gap, closest);
  EXPECT_GT(closest, 1.0f) << c->name << ": the two cars overlapped";
  // Cars driving the same way, one performance: they finish close together, apart from what the
  // opponent's own pace against the pace of the player's driver makes of the race.
  const float aim = AICarController::aimFactor();
  const float paceGap = w.race->raceTimer * std::fabs(aim - c->opponentPace) / aim;
  if (c->directWay) EXPECT_LT(std::fabs(gap), 10.0f + paceGap) << c->name;
  EXPECT_NE(player, nullptr);
}

INSTANTIATE_TEST_SUITE_P(ShippedRaces, AiRace, ::testing::ValuesIn(RaceChallenges()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace kestrova
