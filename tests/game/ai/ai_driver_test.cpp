// The computer driver's own rules on a small circle: speed control, lanes, recovery and reset,
// laps and the boosts against the player.
#include <gtest/gtest.h>

#include "game/ai/ai_car_controller.h"
#include "game/driving/player_car_controller.h"
#include "tests/game/ai/drivers_fixture.h"

namespace kestrova {
namespace {

using testing::DriversWorld;

TEST(AiThrottle, IdealThrottleFollowsTheSpeedError) {
  struct Case {
    float speed, target, expected;
  };
  // Five km/h below the target gives a third of the throttle. Ten above a target of 100 still
  // coasts, while ten above a target of 0 already brakes. The braking values fit 0.015 per km/h:
  // 30 over gives -0.45, and 100 over would give -1.5 but stops at -1.
  for (const Case& c : {Case{80, 100, 1}, Case{95, 100, 1.0f / 3}, Case{110, 100, 0}, Case{130, 100, -0.45f},
                        Case{4, 0, 0}, Case{10, 0, -0.15f}, Case{200, 100, -1}})
    EXPECT_NEAR(AICarController::CalculateIdealThrottle(c.speed, c.target), c.expected, 1e-5f)
        << c.speed << " km/h for " << c.target;
}

// An opponent on a circle of 40 interfaces, 80 m across.
struct CircleRace {
  // Declared first, so it is built before the constructor body uses it. The pointers below refer
  // to objects set up through it and own nothing.
  DriversWorld w;
  RaceTrackManager* track = nullptr;
  CarController* car = nullptr;
  AICarController* ai = nullptr;

  // The default of 99 laps keeps the finish out of reach, so a test sees only the behaviour it
  // sets up.
  explicit CircleRace(float laneSpeed = 60, int laps = 99, int start = 0) {
    track = w.BuildTrack(testing::CircleChain(80, 40, laneSpeed));
    w.StartSession(ChallengeType::TEST_DRIVE, start, -1, laps);
    car = w.SpawnCar(start, 0, false, "Opponent");
    ai = car->gameObject().AddComponent<AICarController>();
    ai->isOpponent = true;
    ai->smoothedSteer = false;
    w.Steps(10);
    w.Drive();
  }
};

TEST(AiDriver, LapsTheCircleOnItsLaneAtTheAimedSpeed) {
  CircleRace r(60);
  float fastest = 0;
  int offRoad = 0;
  // The limit of 120 s on the race clock turns a car that never finishes its laps into a failed
  // check below, not an endless loop.
  while (r.ai->lapCount < 2 && r.w.race->raceTimer < 120) {
    r.w.Steps(1);
    fastest = std::max(fastest, r.car->speed());
    TrackData td;
    r.track->GetTrackData(r.ai->GetCurrentTarget(), r.car->transform(), td, nullptr);
    // A negative distance to either wall means that the car is past that edge of the road.
    if (td.LeftWallDistance < 0 || td.RightWallDistance < 0) ++offRoad;
  }
  EXPECT_EQ(r.ai->lapCount, 2);
  EXPECT_EQ(offRoad, 0);
  EXPECT_EQ(r.ai->recoveryCount(), 0);
  // 0.85 of the lane speed is the aim; coasting starts at the aim and braking 20 km/h above.
  EXPECT_GT(fastest, 60 * 0.85f - 6);
  // The aim is 60 * 0.85 = 51 km/h, so the highest speed must lie between 45 and 71.
  EXPECT_LT(fastest, 60 * 0.85f + 20);
}

TEST(AiDriver, OpponentIsHeldToTheFirstTwoLanes) {
  CircleRace r;
  // Lane numbers start at 0, so 2 is the third lane, and a single step must bring it back to 1.
  r.ai->CurrRLN = 2;
  r.w.Steps(1);
  EXPECT_EQ(r.ai->CurrRLN, 1);
}

TEST(AiDriver, ArrivesAtTheEndInterfaceAfterItsLapsAndHoldsStill) {
  DriversWorld w;
  w.BuildTrack(testing::CircleChain(80, 40, 60));
  w.StartSession(ChallengeType::RACE, 0, 0, 1);
  w.challenge.aiSpawnInterface = 0;
  CarController* car = w.SpawnCar(0, 0);
  auto* ai = car->gameObject().AddComponent<AICarController>();
  w.Steps(10);
  w.Drive();
  for (int i = 0; i < 6000 && !ai->hasArrived; ++i) w.Steps(1);
  ASSERT_TRUE(ai->hasArrived);
  EXPECT_EQ(ai->lapCount, 1);
  EXPECT_NEAR(w.race->opponentTimer, w.race->raceTimer, 0.05f);
  EXPECT_TRUE(w.world.log().Contains("Opponent arrived with timer : "));
  // Steps on well past the arrival, since braking that goes on too long could turn into reversing.
  w.Steps(400);
  EXPECT_LT(car->speed(), 1.0f);
  EXPECT_EQ(car->direction(), 1) << "an arrived car must not creep away in reverse";
}

TEST(AiDriver, StandingCarWaitsFiveSecondsThenRecoversAndIsResetOnce) {
  CircleRace r;
  Rigidbody* body = r.car->GetComponent<Rigidbody>();
  body->SetConstraints(FreezePosition | FreezeRotation);  // wedged: nothing moves it
  while (r.ai->NavMode != RaceDriverNavigationMode::Recovery && r.w.race->raceTimer < 10) r.w.Steps(1);
  EXPECT_NEAR(r.w.race->raceTimer, 5.0f, 0.05f) << "no recovery in the first 5 s, then at once";
  EXPECT_EQ(r.ai->resetCount(), 0);
  // The reset count is tested first, so steps isn't raised by the check that ends the loop and
  // equals the number of steps run.
  int steps = 0;
  while (r.ai->resetCount() == 0 && steps++ < 200) r.w.Steps(1);
  EXPECT_NEAR(steps * testing::kStep, 2.5f, 0.1f) << "reset after 2.5 s in recovery";
  EXPECT_TRUE(r.w.world.log().Contains("Resetting car ..."));
  // Placed between lane 0 of its section's two interfaces, and line following again.
  const int k = r.ai->GetCurrentTarget();
  // (k + 39) % 40 is the interface before k, without going negative: 5 gives 4 and 0 gives 39. The
  // halved sum is the midpoint of the two lane nodes, raised by 0.2 m.
  const Vector3 expected = (r.track->GetInterface(k)->GetRaceLineNode(0)->position() +
                            r.track->GetInterface((k + 39) % 40)->GetRaceLineNode(0)->position()) *
                               0.5f +
                           Vector3{0, 0.2f, 0};
  EXPECT_LT(Vector3::Distance(r.car->transform().position(), expected), 0.5f);
  EXPECT_EQ(r.ai->NavMode, RaceDriverNavigationMode::LineFollowing);
}

TEST(AiDriver, TurnedAcrossTheTrackItRecoversAndDrivesOn) {
  CircleRace r;
  r.w.Steps(static_cast<int>(8 / testing::kStep));
  ASSERT_EQ(r.ai->NavMode, RaceDriverNavigationMode::LineFollowing);
  Transform& t = r.car->transform();
  // Multiplying from the left turns the car about the world's up axis, whatever its own tilt.
  t.SetRotation(Quaternion::AngleAxis(90, Vector3::up()) * t.rotation());
  r.car->GetComponent<Rigidbody>()->SetVelocity(Vector3::zero());
  r.w.Steps(2);
  EXPECT_EQ(r.ai->NavMode, RaceDriverNavigationMode::Recovery);
  // Counted after the turn, so the check at the end needs a lap completed after the recovery
  // began.
  const int lapsBefore = r.ai->lapCount;
  r.w.Steps(static_cast<int>(60 / testing::kStep));
  EXPECT_EQ(r.ai->NavMode, RaceDriverNavigationMode::LineFollowing);
  EXPECT_GT(r.ai->lapCount, lapsBefore);
}

TEST(AiDriver, ThrownOffTheTrackItIsPutBackAtItsLastInterfaceWithAWarning) {
  CircleRace r;
  r.w.Steps(static_cast<int>(6 / testing::kStep));
  const int last = r.ai->GetCurrentTarget();
  r.car->transform().SetPosition({0, 0.5f, 0});  // the middle of the circle, far off the road
  r.w.Steps(1);
  EXPECT_TRUE(r.w.world.log().Contains("off every section of the track"));
  EXPECT_EQ(r.ai->resetCount(), 1);
  // A plain difference is enough: six seconds after starting at interface 0 the car is nowhere
  // near the wrap from 39 to 0.
  EXPECT_LE(std::abs(r.ai->GetCurrentTarget() - last), 1);
  // The origin is the middle of the circle, so this distance shows that the car is back out near
  // the road.
  EXPECT_GT(Vector3::Distance(r.car->transform().position(), Vector3{0, 0, 0}), 60.0f);
  EXPECT_GE(r.ai->GetCurrentTarget(), 0);
  EXPECT_LT(r.ai->GetCurrentTarget(), r.track->GetInterfaceCount());
}

TEST(AiDriver, FallenBelowTheKillDepthItStopsDrivingWithOneWarning) {
  CircleRace r;
  r.w.physics.killDepth = -10;
  r.w.Steps(50);
  // Twelve metres down from road height is below the kill depth of -10 set above.
  r.car->transform().SetPosition(r.car->transform().position() + Vector3{0, -12, 0});  // through the road
  r.w.Steps(300);
  EXPECT_TRUE(r.car->GetComponent<Rigidbody>()->outOfWorld());
  // 300 steps have run since the fall, so a count of 1 shows that the warning isn't repeated on
  // each step.
  EXPECT_EQ(r.w.world.log().Count("fell out of the world; it stops driving"), 1);
  EXPECT_EQ(r.ai->resetCount(), 0) << "no reset can bring a frozen body back";
  EXPECT_EQ(r.car->throttleInput, 0.0f);
}

TEST(AiDriver, NonFiniteSpeedsNeverReachTheVehicle) {
  CircleRace r;
  r.w.Steps(100);
  // Both values are planted between two steps, so the next step starts with them in place and must
  // still hand finite inputs to the car.
  r.ai->gasInput = std::numeric_limits<float>::quiet_NaN();
  r.ai->steerInput = std::numeric_limits<float>::infinity();
  r.w.Steps(1);
  EXPECT_TRUE(std::isfinite(r.car->throttleInput));
  EXPECT_TRUE(std::isfinite(r.car->brakeInput));
  EXPECT_TRUE(std::isfinite(r.car->steerInput));
}

TEST(AiDriver, DestroyedTrackModelLeavesTheCarHeldNotReadingIt) {
  CircleRace r;
  r.w.Steps(100);
  // The track goes at once, not at the end of a step, so r.track must not be used from here on.
  DestroyImmediate(&r.track->gameObject());
  r.w.Steps(200);
  EXPECT_EQ(r.car->throttleInput, 0.0f);
  EXPECT_EQ(r.car->brakeInput, 1.0f);
  EXPECT_LT(r.car->speed(), 5.0f);
}

TEST(AiDriver, ReversedOpponentFallingBackPastTheLastInterfaceWrapsToZero) {
  DriversWorld w;
  RaceTrackManager* track = w.BuildTrack(testing::CircleChain(80, 40, 60));
  w.StartSession(ChallengeType::TEST_DRIVE, 0, -1, 99);
  // The midpoint of two interfaces, half a metre up, puts the car clearly inside one section.
  auto between = [&](int a, int b) {
    return (track->GetInterface(a)->position() + track->GetInterface(b)->position()) * 0.5f + Vector3{0, 0.5f, 0};
  };
  // Reversed, between interfaces 38 and 39: it heads for 38 and has 39 behind it.
  CarController* car = CreateCar(TuningForCar("default"), between(38, 39),
                                 Quaternion::AngleAxis(180, Vector3::up()) * track->GetInterface(39)->rotation());
  auto* ai = car->gameObject().AddComponent<AICarController>();
  // Set before Drive(), so the first target is already chosen for the reversed direction.
  ai->reverseDirection = true;
  ai->isOpponent = true;
  w.Steps(2);
  w.Drive();
  w.Steps(1);
  ASSERT_EQ(ai->GetCurrentTarget(), 38);
  ASSERT_EQ(ai->previousInterface(), 39);
  car->transform().SetPosition(between(39, 0));  // pushed back behind interface 39
  w.Steps(1);
  // In reverse the interface behind is the target plus one, modulo 40. Target 38 had 39 behind it;
  // target 39 must have 0, not 40, which doesn't exist.
  EXPECT_EQ(ai->GetCurrentTarget(), 39);
  EXPECT_EQ(ai->previousInterface(), 0);
}

// The player as the boosts see it: a position and a target interface.
struct SideBySide {
  CircleRace r;
  PlayerCarController* player = nullptr;
  SideBySide() {
    GameObject* go = GameObject::Create("Player");
    // Interface 20 of 40 is opposite the AI's start at interface 0.
    go->transform().SetPosition(r.track->GetInterface(20)->position() + Vector3{0, 0.5f, 0});
    go->transform().SetRotation(r.track->GetInterface(20)->rotation());
    player = go->AddComponent<PlayerCarController>();
    r.w.Steps(1);
    r.ai->player = player;
  }
  // Keeps the player at `side` metres to the AI's right and `ahead` metres ahead of it.
  void Beside(float side, float ahead, int steps) {
    // The AI moves during each step, so the player is placed again before every one to keep the
    // offset.
    for (int i = 0; i < steps; ++i) {
      const Transform& t = r.ai->transform();
      player->transform().SetPosition(t.position() + t.right() * side + t.forward() * ahead);
      r.w.Steps(1);
    }
  }
};

TEST(AiBoost, BehindBesideThePlayerItAcceleratesAndClosingInDoublesOnce) {
  SideBySide s;
  AICarController& ai = *s.r.ai;
  // Half a metre ahead of the AI makes the AI the one behind, which earns the boost of 1.4.
  s.Beside(7, 0.5f, 1);
  EXPECT_FLOAT_EQ(ai.sideBySideBoostValue, 1.4f);
  EXPECT_TRUE(s.r.w.world.log().Contains("side by side : accelerate"));
  s.Beside(2, 0, 3);
  // The double boost squares the value: 1.4 * 1.4 = 1.96.
  EXPECT_NEAR(ai.sideBySideBoostValue, 1.96f, 1e-4f);
  EXPECT_TRUE(s.r.w.world.log().Contains("side by side, double boost : 1.960"));
  s.Beside(2, 0, 10);
  EXPECT_NEAR(ai.sideBySideBoostValue, 1.96f, 1e-4f) << "squared once per window";
  // At 50 m to the side the player is too far off to start a new window. With the 14 steps already
  // run, these 5 s take the first one past its end.
  s.Beside(50, 0, static_cast<int>(5 / testing::kStep));
  EXPECT_FLOAT_EQ(ai.sideBySideBoostValue, 1.0f) << "the window lasts 5 s";
}

TEST(AiBoost, AheadBesideThePlayerItSlowsDown) {
  SideBySide s;
  // A negative `ahead` puts the player one metre behind, so here the AI leads.
  s.Beside(5, -1, 1);
  EXPECT_FLOAT_EQ(s.r.ai->sideBySideBoostValue, 0.7f);
  EXPECT_TRUE(s.r.w.world.log().Contains("side by side : slow down"));
}

TEST(AiBoost, CatchUpBonusGoesOffAtOnceAheadAndReturnsAfterFiveSecondsBehind) {
  SideBySide s;  // the player stands half a lap ahead
  AICarController& ai = *s.r.ai;
  const int playerTarget = s.player->GetCurrentTarget();
  ASSERT_GT(playerTarget, 10);
  EXPECT_EQ(ai.status, 1);
  // The player stays where it is, and both loops share this counter as their limit. The first ends
  // when the AI's target passes the player's; the second ends when that target wraps from 39 to 0,
  // which counts as behind again.
  int steps = 0;
  while (ai.GetCurrentTarget() <= playerTarget && steps++ < 3000) s.r.w.Steps(1);
  EXPECT_EQ(ai.status, 0) << "the bonus goes off on the first step ahead";
  while (ai.GetCurrentTarget() >= playerTarget && steps++ < 6000) s.r.w.Steps(1);
  // Counts from the first step behind, so the time measured is only the wait for the bonus to
  // return.
  int behind = 0;
  while (ai.status == 0 && behind++ < 1000) s.r.w.Steps(1);
  EXPECT_NEAR(behind * testing::kStep, 5.0f, 0.05f);
}

}  // namespace
}  // namespace kestrova
