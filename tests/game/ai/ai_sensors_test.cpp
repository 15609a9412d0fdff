// What the sensor volumes do for the drivers: the lane survey that moves a blocked opponent
// to a free lane, and the sphere through which a car in recovery slows the cars behind it.
#include <gtest/gtest.h>

#include "game/ai/ai_car_controller.h"
#include "tests/game/ai/drivers_fixture.h"

namespace kestrova {
namespace {

using testing::DriversWorld;

AICarController* AddDriver(CarController* car, bool opponent, int lane) {
  auto* ai = car->gameObject().AddComponent<AICarController>();
  ai->isOpponent = opponent;
  ai->smoothedSteer = false;
  ai->CurrRLN = lane;
  return ai;
}

TEST(AiSensors, BlockedOpponentMovesToTheFreeLaneAndOvertakes) {
  DriversWorld w;
  // Lane 0 is slow, lane 1 fast: a driver that keeps lane 0 blocks the one behind it.
  RaceTrackChain chain = testing::CircleChain(120, 60, 70);
  for (TrackInterface& ti : chain._trackInterfaces) ti.GetRaceLineNode(0)->SetSpeed(35);
  w.BuildTrack(chain);
  w.StartSession(ChallengeType::TEST_DRIVE, 0, -1, 99);
  AICarController* slow = AddDriver(w.SpawnCar(4, 0, false, "Slow"), false, 0);
  AICarController* opponent = AddDriver(w.SpawnCar(0, 0, false, "Opponent"), true, 0);
  w.Steps(10);
  w.Drive();
  float closest = Mathf::Infinity;
  int steps = 0;
  while (opponent->CurrRLN == 0 && steps++ < 2000) w.Steps(1);
  EXPECT_EQ(opponent->CurrRLN, 1) << "no lane change in " << steps * testing::kStep << " s";
  EXPECT_GT(steps, 500) << "no lane decision in the first 551 steps";
  // It then goes past on the fast lane without touching the slow car.
  int laps = 0;
  for (int i = 0; i < 3000 && laps < 1; ++i) {
    w.Steps(1);
    closest = std::min(closest, Vector3::Distance(slow->transform().position(), opponent->transform().position()));
    if (opponent->GetCurrentTarget() == 6) laps = 1;
  }
  const int ahead = (opponent->GetCurrentTarget() - slow->GetCurrentTarget() + 60) % 60;
  EXPECT_GT(ahead, 0);
  EXPECT_LT(ahead, 30) << "the opponent is ahead of the slow car";
  EXPECT_GT(closest, 1.5f);
}

TEST(AiSensors, ACarInRecoverySlowsTheCarsBehindItNotAhead) {
  DriversWorld w;
  w.BuildTrack(testing::CircleChain(200, 120, 80));
  w.StartSession(ChallengeType::TEST_DRIVE, 0, -1, 99);
  AICarController* behind = AddDriver(w.SpawnCar(0, 0, false, "Behind"), true, 0);
  AICarController* stuck = AddDriver(w.SpawnCar(6, 0, false, "Stuck"), true, 0);
  AICarController* ahead = AddDriver(w.SpawnCar(12, 1, false, "Ahead"), true, 1);
  stuck->Active = false;  // an inactive driver is in recovery
  w.Steps(10);
  w.Drive();
  w.Steps(3);
  EXPECT_EQ(stuck->NavMode, RaceDriverNavigationMode::Recovery);
  EXPECT_EQ(behind->NavMode, RaceDriverNavigationMode::SpeedAveraging);
  EXPECT_EQ(ahead->NavMode, RaceDriverNavigationMode::LineFollowing);
  // Gone from the sphere, the car behind drives on its own again.
  stuck->transform().SetPosition(stuck->transform().position() + Vector3{0, 500, 0});
  w.Steps(2);
  EXPECT_EQ(behind->NavMode, RaceDriverNavigationMode::LineFollowing);
}

}  // namespace
}  // namespace kestrova
