// A person at the keyboard finishes the first races of every car: the person-like driver
// presses the arrow keys through the scripted input, so the car runs in the keyboard steering
// mode the first race offers, and it sees only the speed and the road ahead. Headless, one
// physics step a frame, as fast as the machine goes.
#include <gtest/gtest.h>

#include <string>

#include "game/core/player_data.h"
#include "game/driving/player_car_controller.h"
#include "game/helpers/person_driver.h"
#include "platform/vehicle.h"
#include "tests/scenarios/race_scenario_fixture.h"

namespace kestrova::testing {
namespace {

struct Drive {
  float raceTime = 0;
  int laps = 0;
  int resets = 0;
  bool atTimeLimit = false;
  bool destroyed = false;
  bool won = false;
  int controlMode = 0;
};

Drive RaceAsAPerson(const std::string& challenge) {
  RaceScenario game(false);
  GameObject* seat = GameObject::Create("Person");
  DontDestroyOnLoad(seat);  // the race loads its own scenes
  Ref<PersonDriver> person = seat->AddComponent<PersonDriver>();
  person->input = &game.world().input();
  game.Start(challenge);
  const float limit = game.records().FindChallenge(challenge)->maxTime;
  Drive d;
  if (!game.RunUntil(RaceSequence::RESULTS, limit + 60)) return d;
  RaceSequenceManager& race = *game.race();
  d.raceTime = race.raceTimer;
  d.atTimeLimit = race.endedAtTimeLimit;
  d.destroyed = race.lastResult.destroyed;
  d.won = race.playerVictory;
  if (GameObject* car = game.launch().playerCar.get())
    if (auto* player = car->GetComponent<PlayerCarController>()) {
      d.laps = player->lapCount;
      d.resets = player->resetCount();
    }
  d.controlMode = PlayerData::instance()->GetInt("ControlMode", 0);
  if (person) person->input = nullptr;
  return d;
}

class PersonAtTheKeyboard : public ::testing::TestWithParam<const char*> {};

TEST_P(PersonAtTheKeyboard, FinishesTheFirstTimeAttackAndDeliveryInTimeAndDrivesTheDuelToItsEnd) {
  const std::string car = GetParam();
  for (const char* kind : {"_Coast_TimeAttack", "_Coast_Delivery"}) {
    const Drive d = RaceAsAPerson(car + kind);
    EXPECT_EQ(d.controlMode, 4) << car << kind << ": the keyboard, as the first race offers it";
    EXPECT_GT(d.raceTime, 30) << car << kind;
    EXPECT_FALSE(d.atTimeLimit) << car << kind << ": not at the finish after " << d.raceTime << " s";
    EXPECT_FALSE(d.destroyed) << car << kind;
    EXPECT_LE(d.resets, 2) << car << kind;
  }
  // The circuit's two laps take the computer opponent about its whole time limit: the race ends
  // with the opponent's arrival or at the limit, with the person a lap in at least.
  const Drive duel = RaceAsAPerson(car + "_Circuit_Race");
  EXPECT_GT(duel.raceTime, 30) << car << ": the duel reached its results";
  EXPECT_GE(duel.laps, 1) << car;
  EXPECT_LE(duel.resets, 3) << car;
}

INSTANTIATE_TEST_SUITE_P(EveryCar, PersonAtTheKeyboard,
                         ::testing::Values("DRN", "HL5", "KB2", "MIRO", "Q17", "Q58", "RZ64"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace kestrova::testing
