// The computer driver on every variant of both shipped tracks: five laps on the road, few
// recoveries, and lap times near what the track model's lane speeds allow.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/ai/ai_car_controller.h"
#include "game/track/lane_match.h"
#include "game/track/track_scene_layout.h"
#include "tests/game/ai/drivers_fixture.h"

namespace kestrova {
namespace {

using testing::DriversWorld;

struct Variant {
  const char* scene;
  const char* name;
};

// Seconds round the chain on lane `lane` if every lane speed were held exactly.
float IdealLapTime(const RaceTrackChain& chain, int lane) {
  float seconds = 0;
  const int n = chain.GetInterfaceCount();
  for (int i = 0; i < n; ++i) {
    const TrackInterface& from = *chain.GetInterface(i);
    const TrackInterface& to = *chain.GetInterface((i + 1) % n);
    const float metres = Vector3::Distance(MatchingLanePosition(from, lane), MatchingLanePosition(to, lane));
    seconds += metres / (MatchingLaneSpeed(to, lane, 100) / 3.6f);
  }
  return seconds;
}

class AiLaps : public ::testing::TestWithParam<Variant> {};

TEST_P(AiLaps, FiveLapsOnTheRoadNearTheLaneSpeedIdeal) {
  DriversWorld w;
  RaceTrackManager* track = w.LoadTrack(GetParam().scene, GetParam().name);
  ASSERT_NE(track, nullptr);
  const int start = 2;
  w.StartSession(ChallengeType::TEST_DRIVE, start, -1, 99);
  CarController* car = w.SpawnCar(start, 0);
  auto* ai = car->gameObject().AddComponent<AICarController>();
  ai->isOpponent = true;
  ai->smoothedSteer = false;
  w.Steps(25);  // settle on the suspension
  w.Drive();

  std::vector<float> lapStarts;
  int offRoadSteps = 0;
  int lastLap = 0;
  const int maxSteps = static_cast<int>(6 * 1.6f * IdealLapTime(*track, 0) / testing::kStep);
  for (int step = 0; step < maxSteps && ai->lapCount < 6; ++step) {
    w.Steps(1);
    TrackData td;
    track->GetTrackData(ai->GetCurrentTarget(), car->transform(), td, nullptr);
    if (td.LeftWallDistance < 0 || td.RightWallDistance < 0) ++offRoadSteps;
    static int lastRec = 0;
    if (getenv("AI_TRACE") && ai->recoveryCount() != lastRec) {
      lastRec = ai->recoveryCount();
      std::printf("REC t=%.1f tgt=%d v=%.1f target=%.1f fwd=%s vel=%s look=%s lane=%d\n", w.race->raceTimer, ai->GetCurrentTarget(), car->speed(), ai->targetSpeed(), ToString(car->transform().forward()).c_str(), ToString(car->GetComponent<Rigidbody>()->velocity()).c_str(), ToString(track->GetInterface(ai->GetCurrentTarget())->look()).c_str(), ai->CurrRLN);
    }
    if (getenv("AI_TRACE2") && step % atoi(getenv("AI_TRACE2")) == 0)
      std::printf("t=%.1f pos=%s v=%.1f tgt=%d mode=%d target=%.1f gas=%.2f steer=%.2f thr=%.2f br=%.2f can=%d\n", w.race->raceTimer,
                  ToString(car->transform().position()).c_str(), car->speed(), ai->GetCurrentTarget(), (int)ai->NavMode,
                  ai->targetSpeed(), ai->gasInput, ai->steerInput, car->throttleInput, car->brakeInput, car->canControl);
    if (ai->lapCount != lastLap) {
      lastLap = ai->lapCount;
      lapStarts.push_back(w.race->raceTimer);
    }
  }
  ASSERT_GE(lapStarts.size(), 6u) << "laps done: " << ai->lapCount;
  const float ideal = IdealLapTime(*track, 0);
  float worst = 0;
  for (size_t i = 1; i < lapStarts.size(); ++i) worst = std::max(worst, lapStarts[i] - lapStarts[i - 1]);
  std::printf("%s: ideal %.1f s, worst lap %.1f s, ratio %.3f (%.3f of the aimed pace), recoveries %d, resets %d\n",
              GetParam().name, ideal, worst, worst / ideal, worst / (ideal / 0.85f), ai->recoveryCount(),
              ai->resetCount());
  EXPECT_EQ(offRoadSteps, 0);
  EXPECT_LE(ai->recoveryCount(), 5);
  // The driver aims at 0.85 of the lane speeds; its laps stay within 10 % of that pace.
  EXPECT_LT(worst, ideal / 0.85f * 1.10f);
}

INSTANTIATE_TEST_SUITE_P(
    ShippedTracks, AiLaps,
    ::testing::Values(Variant{"Race_Circuit", "Circuit_RaceTrackManagerA"}, Variant{"Race_Circuit", "Circuit_RaceTrackManagerB"},
                      Variant{"Race_Circuit", "Circuit_RaceTrackManagerC"},
                      Variant{"Race_Circuit", "Circuit_RaceTrackManagerCRev"},
                      Variant{"Race_Circuit", "Circuit_RaceTrackManagerD"},
                      Variant{"Race_Circuit", "Circuit_RaceTrackTestDrive"},
                      Variant{"Coast_Road_new", "Coast_RaceTrackManagerA"}, Variant{"Coast_Road_new", "Coast_RaceTrackManagerB"},
                      Variant{"Coast_Road_new", "Coast_RaceTrackManagerC"},
                      Variant{"Coast_Road_new", "Coast_RaceTrackManagerCRev"},
                      Variant{"Coast_Road_new", "Coast_RaceTrackManagerD"},
                      Variant{"Coast_Road_new", "Coast_RaceTrackTestDrive"}),
    [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrova
