// A scripted human at the desktop drives the real tracks through the race screen's controls:
// fingers on the throttle and brake zones (as the keys press them) and the device tilt (as the
// steering keys ease it), following the road by eye: throttle on the straights, lifting and
// braking before corners, steering towards its lane. One challenge of every type, a U-turn
// that the player controller reports as the wrong way, and a delivery crashed to pieces.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/ai/ai_car_controller.h"
#include "game/ai/heading.h"
#include "game/core/records_loader.h"
#include "game/driving/mobile_buttons.h"
#include "game/driving/player_car_controller.h"
#include "game/track/lane_match.h"
#include "tests/game/ai/drivers_fixture.h"

namespace kestrova {
namespace {

using testing::DriversWorld;

constexpr int kThrottleFinger = 10, kBrakeFinger = 11;
constexpr Vector2 kThrottleZone{0.90f * 1280, 0.18f * 720}, kBrakeZone{0.10f * 1280, 0.18f * 720};

const GameRecords& Records() {
  static const RecordsResult result = LoadGameRecords(std::filesystem::path(KESTROVA_SOURCE_DATA_DIR) / "records");
  return *result.records;
}

// The player's car of a shipped challenge, on the race screen with tilt steering.
struct ChallengeRun {
  DriversWorld w;
  RaceTrackManager* track = nullptr;
  CarController* car = nullptr;
  PlayerCarController* player = nullptr;
  AICarController* opponent = nullptr;
  MobileButtons* buttons = nullptr;
  bool throttle = false, brake = false;
  float tilt = 0;

  explicit ChallengeRun(const std::string& challengeName) {
    const ChallengeDefinition* c = Records().FindChallenge(challengeName);
    EXPECT_NE(c, nullptr) << challengeName;
    if (!c) return;
    VehicleSettings::Get().mobileController = VehicleSettings::MobileController::Gyro;
    w.world.input().SetScreen(1280, 720);
    track = w.LoadTrack(c->sceneName, c->trackManager);
    if (!track) return;
    w.StartSession(c->type, c->playerSpawnInterface, c->endChallengeInterface, c->lapNumber);
    w.challenge.targetScore = c->targetScore;
    w.challenge.aiSpawnInterface = c->aiSpawnInterface;
    car = w.SpawnCar(c->playerSpawnInterface, 0, false, "Player");
    VehicleSettings::Get().SetActivePlayerVehicle(car);
    player = car->gameObject().AddComponent<PlayerCarController>();
    if (c->aiSpawnInterface >= 0) {
      CarController* o = w.SpawnCar(c->aiSpawnInterface, 1, false, "Opponent");
      opponent = o->gameObject().AddComponent<AICarController>();
      opponent->isOpponent = true;
      opponent->smoothedSteer = false;
      opponent->CurrRLN = 1;
    }
    GameObject* hud = ui::CreateUIObject("HUD");
    buttons = BuildMobileButtons(*hud, *hud->AddComponent<ui::Canvas>());
    w.Steps(25);
    w.Drive();
  }

  void Finger(int id, Vector2 at, bool& held, bool want) {
    if (want && !held) w.world.input().TouchDown(id, at);
    if (!want && held) w.world.input().TouchUp(id);
    held = want;
  }

  // The speed a careful driver holds here: 70 % of the lane speeds, lifting early enough to
  // make each slower section ahead at a gentle 5 m/s² of braking.
  float WantedSpeed() const {
    const int n = track->GetInterfaceCount();
    const float v = car->speed() / 3.6f;
    const float horizon = v * v / 10 + 20;
    int i = player->GetCurrentTarget();
    Vector3 from = car->transform().position();
    float d = 0, wanted = Mathf::Infinity;
    for (int k = 0; k < n && d < horizon; ++k, i = (i + 1) % n) {
      const TrackInterface& ti = *track->GetInterface(i);
      d += Vector3::Distance(from, ti.position());
      from = ti.position();
      const float lane = 0.7f * MatchingLaneSpeed(ti, 0, 100) / 3.6f;
      wanted = std::min(wanted, std::sqrt(lane * lane + 10 * d) * 3.6f);
    }
    return wanted;
  }

  // One frame of driving by eye towards lane `lane`, `lookAhead` metres ahead.
  void Drive(int lane = 0) {
    const int target = player->GetCurrentTarget();
    if (target < 0) return;
    const Vector3 position = car->transform().position();
    bool merge = false;
    float mergeDistance = 0;
    const Vector3 aim = track->GetRoadAheadDirection(target, lane, lane, 1, position, std::max(8.0f, car->speed() / 4),
                                                     merge, 0, mergeDistance, false);
    const float steer =
        Mathf::Clamp(4 * heading::SignedHeadingSine(car->transform().forward(), aim - position), -1.0f, 1.0f);
    // The tilt eases like a hand on the steering keys: 2.5 g a second, 0.5 g at most.
    tilt = Mathf::MoveTowards(tilt, steer * 0.5f, 2.5f * testing::kStep);
    w.world.input().SetAcceleration({tilt, 0, -std::sqrt(1 - tilt * tilt)});
    const float wanted = WantedSpeed();
    Finger(kThrottleFinger, kThrottleZone, throttle, car->speed() < wanted - 2);
    Finger(kBrakeFinger, kBrakeZone, brake, car->speed() > wanted + 8);
  }

  // Drives until the results or `seconds` of race time; true when the results came.
  bool DriveToResults(float seconds) {
    while (w.race->current() == RaceSequence::DRIVE && w.race->raceTimer < seconds) {
      Drive();
      w.Steps(1);
    }
    return w.race->current() == RaceSequence::RESULTS;
  }
};

TEST(ScriptedDriver, CompletesOneChallengeOfEveryType) {
  for (const char* name : {"DRN_Circuit_Race", "DRN_Coast_TimeAttack", "DRN_Circuit_TopSpeed", "DRN_Coast_Delivery"}) {
    ChallengeRun r(name);
    ASSERT_NE(r.player, nullptr) << name;
    EXPECT_TRUE(r.DriveToResults(900)) << name << " did not finish; race time " << r.w.race->raceTimer;
    std::printf("%s: finished in %.1f s, victory %d, damage %.1f\n", name, r.w.race->raceTimer, r.w.race->playerVictory,
                r.player->damageTaken);
  }
  // A test drive has no end: a lap round the track is its completion.
  ChallengeRun r("DRN_Coast_TestDrive");
  ASSERT_NE(r.player, nullptr);
  while (r.player->lapCount < 1 && r.w.race->raceTimer < 900) {
    r.Drive();
    r.w.Steps(1);
  }
  EXPECT_EQ(r.player->lapCount, 1);
}

TEST(ScriptedDriver, AUTurnIsReportedAsTheWrongWay) {
  ChallengeRun r("DRN_Circuit_Race");
  ASSERT_NE(r.player, nullptr);
  while (r.w.race->raceTimer < 6) {
    r.Drive(1);
    r.w.Steps(1);
  }
  ASSERT_EQ(r.player->NavMode, RaceDriverNavigationMode::LineFollowing);
  // Slow down, then turn round as a driver would on a narrow road: forward on full left lock,
  // back on full right lock when the wall comes, until facing back down the road.
  const Vector3 along = heading::HorizontalDirection(r.car->transform().forward());
  auto facingBack = [&] {
    return Vector3::Dot(heading::HorizontalDirection(r.car->transform().forward()), along) < -0.7f;
  };
  auto hold = [&](bool gas, bool brake, float tilt, int steps) {
    r.Finger(kThrottleFinger, kThrottleZone, r.throttle, gas);
    r.Finger(kBrakeFinger, kBrakeZone, r.brake, brake);
    for (int i = 0; i < steps && !facingBack(); ++i) {
      r.tilt = Mathf::MoveTowards(r.tilt, tilt, 2.5f * testing::kStep);
      r.w.world.input().SetAcceleration({r.tilt, 0, -std::sqrt(1 - r.tilt * r.tilt)});
      r.w.Steps(1);
    }
  };
  while (r.car->speed() > 3) hold(false, true, 0, 1);
  for (int turn = 0; turn < 6 && !facingBack(); ++turn) {
    hold(true, false, -0.7f, 120);  // forward, full left
    hold(false, true, 0.7f, 40);    // stop
    hold(false, true, 0.7f, 100);   // and back, full right
    hold(true, false, -0.7f, 20);   // stop the reversing car
  }
  ASSERT_TRUE(facingBack());
  EXPECT_TRUE(r.w.world.log().Contains("WRONG WAY !"));
  EXPECT_EQ(r.player->NavMode, RaceDriverNavigationMode::Recovery);
}

TEST(ScriptedDriver, DeliveryRunEndsDestroyedAfterEnoughWallHits) {
  ChallengeRun r("DRN_Coast_Delivery");
  ASSERT_NE(r.player, nullptr);
  int hits = 0;
  float lastDamage = 0;
  // Charge the right-hand wall, back off, and again, until the car is destroyed.
  while (r.w.race->current() == RaceSequence::DRIVE && r.w.race->raceTimer < 120) {
    for (int i = 0; i < 150 && r.player->damageTaken == lastDamage; ++i) {
      r.Drive(3);
      r.tilt = 0.5f;  // keep pulling to the right, past the last lane into the wall
      r.w.world.input().SetAcceleration({r.tilt, 0, -std::sqrt(1 - r.tilt * r.tilt)});
      r.Finger(kThrottleFinger, kThrottleZone, r.throttle, true);
      r.Finger(kBrakeFinger, kBrakeZone, r.brake, false);
      r.w.Steps(1);
    }
    if (r.player->damageTaken > lastDamage) ++hits;
    lastDamage = r.player->damageTaken;
    // Back off: hold the brake (reverse once stopped) with the wheels turned away.
    r.tilt = -0.5f;
    r.w.world.input().SetAcceleration({r.tilt, 0, -std::sqrt(1 - r.tilt * r.tilt)});
    r.Finger(kThrottleFinger, kThrottleZone, r.throttle, false);
    r.Finger(kBrakeFinger, kBrakeZone, r.brake, true);
    r.w.Steps(static_cast<int>(2.0f / testing::kStep));
    r.Finger(kBrakeFinger, kBrakeZone, r.brake, false);
  }
  EXPECT_EQ(r.w.race->current(), RaceSequence::RESULTS);
  EXPECT_FALSE(r.w.race->playerVictory);
  EXPECT_GT(r.player->damageTaken, r.player->maxDamage);
  EXPECT_GE(hits, 2);
}

}  // namespace
}  // namespace kestrova
