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
  bool reverse = false;  // driven against the chain, as a reversed challenge's opponent does
};

void PrintTo(const Variant& v, std::ostream* os) { *os << v.name << (v.reverse ? " reversed" : ""); }

// Seconds round the chain on lane `lane` if every lane speed were held exactly.
float IdealLapTime(const RaceTrackChain& chain, int lane, bool reverse) {
  float seconds = 0;
  const int n = chain.GetInterfaceCount();
  for (int i = 0; i < n; ++i) {
    const TrackInterface& from = *chain.GetInterface(reverse ? (n - i) % n : i);
    const TrackInterface& to = *chain.GetInterface(reverse ? n - 1 - i : (i + 1) % n);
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
  CarController* car = w.SpawnCar(start, 0, GetParam().reverse);
  auto* ai = car->gameObject().AddComponent<AICarController>();
  ai->isOpponent = true;
  ai->smoothedSteer = false;
  ai->reverseDirection = GetParam().reverse;
  w.Steps(25);  // settle on the suspension
  w.Drive();

  std::vector<float> lapStarts;
  int offRoadSteps = 0;
  int lastLap = 0;
  const float ideal = IdealLapTime(*track, 0, GetParam().reverse);
  const int maxSteps = static_cast<int>(6 * 1.6f * ideal / testing::kStep);
  for (int step = 0; step < maxSteps && ai->lapCount < 6; ++step) {
    w.Steps(1);
    TrackData td;
    track->GetTrackData(ai->GetCurrentTarget(), car->transform(), td, nullptr);
    if (td.LeftWallDistance < 0 || td.RightWallDistance < 0) ++offRoadSteps;
    if (ai->lapCount != lastLap) {
      lastLap = ai->lapCount;
      lapStarts.push_back(w.race->raceTimer);
    }
  }
  ASSERT_GE(lapStarts.size(), 6u) << "laps done: " << ai->lapCount;
  float worst = 0;
  for (size_t i = 1; i < lapStarts.size(); ++i) worst = std::max(worst, lapStarts[i] - lapStarts[i - 1]);
  const float aimed = ideal / AICarController::aimFactor();
  std::printf(
      "%s%s: lane-speed ideal %.1f s, slowest lap %.1f s: %.3f of the ideal, %.3f of the aimed pace; "
      "recoveries %d, resets %d\n",
      GetParam().name, GetParam().reverse ? " reversed" : "", ideal, worst, worst / ideal, worst / aimed,
      ai->recoveryCount(), ai->resetCount());
  EXPECT_EQ(offRoadSteps, 0) << "steps with the car's centre beyond a wall";
  EXPECT_LE(ai->recoveryCount(), 6) << "at most one recovery a lap";
  // The driver aims at a share of the lane speeds and accelerates as its car can: the laps
  // stay within 15 % of the time at the aimed speeds.
  EXPECT_LT(worst, aimed * 1.15f);
}

INSTANTIATE_TEST_SUITE_P(
    ShippedTracks, AiLaps,
    ::testing::Values(
        Variant{"Race_Circuit", "Circuit_RaceTrackManagerA"}, Variant{"Race_Circuit", "Circuit_RaceTrackManagerB"},
        Variant{"Race_Circuit", "Circuit_RaceTrackManagerC"}, Variant{"Race_Circuit", "Circuit_RaceTrackManagerCRev"},
        Variant{"Race_Circuit", "Circuit_RaceTrackManagerCRev", true},
        Variant{"Race_Circuit", "Circuit_RaceTrackManagerD"}, Variant{"Race_Circuit", "Circuit_RaceTrackTestDrive"},
        Variant{"Coast_Road_new", "Coast_RaceTrackManagerA"}, Variant{"Coast_Road_new", "Coast_RaceTrackManagerB"},
        Variant{"Coast_Road_new", "Coast_RaceTrackManagerC"}, Variant{"Coast_Road_new", "Coast_RaceTrackManagerCRev"},
        Variant{"Coast_Road_new", "Coast_RaceTrackManagerD"}, Variant{"Coast_Road_new", "Coast_RaceTrackTestDrive"}),
    [](const ::testing::TestParamInfo<Variant>& info) {
      return std::string(info.param.name) + (info.param.reverse ? "_Reversed" : "");
    });

}  // namespace
}  // namespace kestrova
