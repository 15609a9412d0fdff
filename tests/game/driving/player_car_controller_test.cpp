// The player car controller: tracking and laps, the finish per challenge type, wrong way and
// crawling, the brake zones of test drives and the delivery damage.
#include <gtest/gtest.h>

#include "game/ai/heading.h"
#include "game/driving/player_car_controller.h"
#include "game/track/brake_zone.h"
#include "tests/game/ai/drivers_fixture.h"

namespace kestrova {
namespace {

using testing::DriversWorld;

// The player's car on a circle of `count` interfaces, moved by hand along the chain.
struct PlayerOnCircle {
  DriversWorld w;
  RaceTrackManager* track = nullptr;
  CarController* car = nullptr;
  PlayerCarController* player = nullptr;

  // An `end` of -1 gives a session without a finish interface. The default of 10 interfaces keeps
  // hand-driven laps short; tests that need room between sections ask for 40.
  PlayerOnCircle(ChallengeType type, int spawn, int end, int laps, int count = 10) {
    track = w.BuildTrack(testing::CircleChain(40, count, 60));
    w.StartSession(type, spawn, end, laps);
    car = w.SpawnCar(spawn, 0, false, "Player");
    VehicleSettings::Get().SetActivePlayerVehicle(car);
    player = car->gameObject().AddComponent<PlayerCarController>();
    w.Steps(2);
    w.Drive();
  }
  // Puts the car half-way into section i (between interfaces i-1 and i), facing along it.
  void Into(int i) {
    // Adding n before the modulo keeps the index valid for i = 0. With n = 10, both 0 and 10 mean
    // the section from interface 9 to interface 0, so Into(10) closes a lap.
    const int n = track->GetInterfaceCount();
    const TrackInterface& a = *track->GetInterface((i + n - 1) % n);
    const TrackInterface& b = *track->GetInterface(i % n);
    car->transform().SetPositionAndRotation((a.position() + b.position()) * 0.5f + Vector3{0, 0.5f, 0},
                                            Quaternion::LookRotation(b.position() - a.position()));
    w.Steps(3);  // one interface passed per step
  }
};

TEST(PlayerTracking, CountsALapAtTheSpawnInterfaceOnlyAfterTheCheckpoint) {
  // The checkpoint is half-way round from the spawn: interface 5 of 10.
  PlayerOnCircle p(ChallengeType::TEST_DRIVE, 0, -1, 99);
  EXPECT_EQ(p.player->checkpointInterface, 5);
  // Back and forth near the spawn: no lap without the checkpoint.
  for (int i : {1, 2, 1, 0, 1}) p.Into(i);
  // Interface 0 was the target again on the way, but interface 5 was not reached, so going back
  // and forth over the start earns nothing.
  EXPECT_EQ(p.player->lapCount, 0);
  // In section i the target is interface i, so the lap counts as soon as the spawn becomes the
  // target again, in the section leading up to it. The checkpoint flag is cleared with it, and the
  // next lap has to earn it anew.
  for (int i = 2; i <= 10; ++i) p.Into(i);
  EXPECT_EQ(p.player->GetCurrentTarget(), 0);
  EXPECT_EQ(p.player->lapCount, 1);
  EXPECT_FALSE(p.player->passedCheckpointThisLap);
}

TEST(PlayerTracking, FallingBackUnwindsTheTargetAndTheLaneFollowsTheCar) {
  PlayerOnCircle p(ChallengeType::TEST_DRIVE, 0, -1, 99);
  for (int i = 2; i <= 4; ++i) p.Into(i);
  EXPECT_EQ(p.player->GetCurrentTarget(), 4);
  // One section back: the target drops from 4 to 3 and the previous interface follows to 2, so the
  // two stay neighbours.
  p.Into(3);
  EXPECT_EQ(p.player->GetCurrentTarget(), 3);
  EXPECT_EQ(p.player->previousInterface(), 2);
  // Over to the right-hand lane (t 0.7).
  const TrackInterface& ti = *p.track->GetInterface(3);
  // Two metres short of the interface, so that the target stays 3 and only the lane changes.
  p.car->transform().SetPosition(ti.GetRaceLineNode(1)->position() - ti.look() * 2 + Vector3{0, 0.5f, 0});
  p.w.Steps(2);
  EXPECT_EQ(p.player->GetCurrentRaceLine(), 1);
}

TEST(PlayerTracking, MovedFarAlongTheTrackItTracksFromItsNewSectionWithAWarning) {
  PlayerOnCircle p(ChallengeType::TEST_DRIVE, 0, -1, 99, 40);
  p.Into(2);
  p.Into(25);  // a reload or a crash put it half a lap further
  // The jump is 23 interfaces, and three steps at one interface each could not cover it. The
  // target is therefore taken afresh from the car's position, and no lap is counted for the
  // stretch skipped.
  EXPECT_EQ(p.player->GetCurrentTarget(), 25);
  EXPECT_EQ(p.player->previousInterface(), 24);
  EXPECT_TRUE(p.w.world.log().Contains("tracking again from interface 25"));
  EXPECT_EQ(p.player->lapCount, 0);
}

TEST(PlayerFinish, OneLapRaceEndsAtTheSpawnAfterTheCheckpointAndWinsBeforeTheOpponent) {
  // Start and end are the same interface, so being there at the start must not end the race: it
  // takes a counted lap, which in turn takes the checkpoint.
  PlayerOnCircle p(ChallengeType::RACE, 0, 0, 1);
  for (int i = 2; i <= 9; ++i) p.Into(i);
  EXPECT_EQ(p.w.race->current(), RaceSequence::DRIVE);
  p.Into(10);
  EXPECT_EQ(p.player->lapCount, 1);
  EXPECT_EQ(p.w.race->current(), RaceSequence::RESULTS);
  // No opponent is spawned, so its timer is still 0, which counts as not yet arrived.
  EXPECT_TRUE(p.w.race->playerVictory);
}

TEST(PlayerFinish, ARunToAnotherInterfaceEndsThereOnItsLastLap) {
  // The end lies 4 interfaces on from the spawn, before a lap could be complete, so the finish
  // must come with the lap count still at 0.
  PlayerOnCircle p(ChallengeType::TIME_ATTACK, 0, 4, 1);
  for (int i = 2; i <= 3; ++i) p.Into(i);
  EXPECT_EQ(p.w.race->current(), RaceSequence::DRIVE);
  p.Into(4);
  EXPECT_EQ(p.player->lapCount, 0);
  EXPECT_EQ(p.w.race->current(), RaceSequence::RESULTS) << "a one-lap stage ends at its first arrival";
}

TEST(PlayerFinish, LapsNeededAtTheEndInterface) {
  struct Case {
    int spawn, end, laps, target, lapCount;
    bool ends;
  };
  // Where spawn and end are the same, the lap count has to reach the number of laps: 2 laps end at
  // 2, not at 1. Where they differ, the last lap ends on the way, one count earlier: 40 to 440
  // over 2 laps ends at 1. At any other target, such as 439, no lap count ends the run.
  for (const Case& c :
       {Case{2, 2, 2, 2, 1, false}, Case{2, 2, 2, 2, 2, true}, Case{40, 440, 1, 440, 0, true},
        Case{40, 440, 2, 440, 0, false}, Case{40, 440, 2, 440, 1, true}, Case{40, 440, 1, 439, 3, false}}) {
    ChallengeDefinition challenge;
    challenge.playerSpawnInterface = c.spawn;
    challenge.endChallengeInterface = c.end;
    challenge.lapNumber = c.laps;
    EXPECT_EQ(FinishReached(challenge, c.target, c.lapCount), c.ends)
        << c.spawn << "->" << c.end << " x" << c.laps << " at " << c.target << " after " << c.lapCount;
  }
}

TEST(PlayerFinish, VictoryPerChallengeType) {
  struct Case {
    ChallengeType type;
    float opponentTimer, raceTimer, target, damage;
    bool won;
  };
  // An opponent time of 0 means it has not arrived, while 75 against the player's 80 loses. Time
  // attacks and deliveries have to stay within the target time, and a delivery also has to stay
  // below 50 damage: 49 wins, 50 loses. A test drive is won whatever its time.
  for (const Case& c :
       {Case{ChallengeType::RACE, 0, 80, 0, 0, true}, Case{ChallengeType::RACE, 75, 80, 0, 0, false},
        Case{ChallengeType::TIME_ATTACK, 0, 150, 154, 0, true}, Case{ChallengeType::TIME_ATTACK, 0, 155, 154, 0, false},
        Case{ChallengeType::DELIVERY, 0, 150, 190, 49, true}, Case{ChallengeType::DELIVERY, 0, 150, 190, 50, false},
        Case{ChallengeType::DELIVERY, 0, 191, 190, 0, false}, Case{ChallengeType::TEST_DRIVE, 0, 500, 0, 0, true}}) {
    // The timers and the damage are written by hand and no step runs before the verdict, so the
    // values judged are exactly those of the table.
    PlayerOnCircle p(c.type, 0, -1, 1);
    p.w.challenge.targetScore = c.target;
    p.w.race->opponentTimer = c.opponentTimer;
    p.w.race->raceTimer = c.raceTimer;
    p.player->damageTaken = c.damage;
    EXPECT_EQ(p.player->DetermineVictory(), c.won) << ToString(c.type) << " " << c.raceTimer;
  }
}

TEST(PlayerNavigation, WrongWayIsRecoveryAndStraighteningUpAtSpeedEndsIt) {
  PlayerOnCircle p(ChallengeType::TEST_DRIVE, 0, -1, 99, 40);
  Rigidbody* body = p.car->GetComponent<Rigidbody>();
  // Yaw measured from the target interface's look axis (the car's heading at its spawn is
  // a few degrees off it on this curve).
  const Quaternion along = p.track->GetInterface(1)->rotation();
  // Yaw turns only the body. The velocity keeps pointing along the road, with km/h turned into m/s
  // (50 becomes 13.9), so heading and speed can be tested apart.
  auto setPose = [&](float yaw, float speed) {
    p.car->transform().SetRotation(Quaternion::AngleAxis(yaw, Vector3::up()) * along);
    body->SetVelocity(along * Vector3::forward() * (speed / 3.6f));
    p.w.Steps(2);
  };
  setPose(0, 50);
  EXPECT_EQ(p.player->NavMode, RaceDriverNavigationMode::LineFollowing);
  setPose(65, 50);
  EXPECT_EQ(p.player->NavMode, RaceDriverNavigationMode::Recovery);
  EXPECT_TRUE(p.w.world.log().Contains("WRONG WAY !"));
  setPose(45, 10);  // within 55° but slower than a third of the lane speed (20 km/h)
  EXPECT_EQ(p.player->NavMode, RaceDriverNavigationMode::Recovery);
  // Both conditions hold at last: 45° is within the 55° and 30 km/h is above 20. The step before
  // had the same angle and failed on speed alone.
  setPose(45, 30);
  EXPECT_EQ(p.player->NavMode, RaceDriverNavigationMode::LineFollowing);
}

TEST(PlayerNavigation, StoppedBehindAnotherCarIsNotCrawling) {
  PlayerOnCircle p(ChallengeType::TEST_DRIVE, 0, -1, 99, 40);
  CarController* ahead =
      CreateCar(TuningForCar("default"), p.car->transform().position() + p.car->transform().forward() * 8,
                p.car->transform().rotation(), "Ahead");
  ahead->gameObject().AddComponent<PlayerCarController>();  // any car controller marks a car
  p.w.Steps(2);
  // Set by hand once the other car is in place, so the check does not depend on what the first
  // steps of standing still made of the mode.
  p.player->NavMode = RaceDriverNavigationMode::LineFollowing;
  p.w.Steps(5);
  EXPECT_EQ(p.player->NavMode, RaceDriverNavigationMode::LineFollowing);
  // Removing the car ahead is the only change. The same standstill now has no excuse and has to
  // turn into recovery within three steps.
  DestroyImmediate(&ahead->gameObject());
  p.w.Steps(3);
  EXPECT_EQ(p.player->NavMode, RaceDriverNavigationMode::Recovery);
}

TEST(PlayerBrakeZone, LimiterTable) {
  struct Case {
    float speed;
    bool gearChanging;
    float throttleIn, brakeIn, throttle, brake;
  };
  // All rows use a limit of 60. Above it the throttle is cut and the brake grows with the excess:
  // 90 / 60 - 1 = 0.5, and at 120 a full 1 replaces the driver's 0.2. At 45 the throttle is held
  // to 1 - 45 / 60 = 0.25 and the driver's own brake of 0.1 stands; at 25 nothing is touched.
  // During a gear change the throttle is zero even below the limit.
  for (const Case& c : {Case{90, false, 1, 0, 0, 0.5f}, Case{45, false, 1, 0.1f, 0.25f, 0.1f},
                        Case{25, false, 1, 0, 1, 0}, Case{120, false, 1, 0.2f, 0, 1}, Case{45, true, 1, 0, 0, 0}}) {
    float throttle = c.throttleIn, brake = c.brakeIn;
    // Throttle and brake are changed in place, so they go in as the driver's input and come out
    // limited.
    PlayerCarController::ApplyBrakeZoneLimit(c.speed, 60, c.gearChanging, throttle, brake);
    EXPECT_FLOAT_EQ(throttle, c.throttle) << c.speed;
    EXPECT_FLOAT_EQ(brake, c.brake) << c.speed;
  }
}

TEST(PlayerBrakeZone, EnteringAZoneSetsItsSpeedAndLeavingClearsIt) {
  PlayerOnCircle p(ChallengeType::TEST_DRIVE, 0, -1, 99, 40);
  GameObject* zone = GameObject::Create("BrakeZone");
  zone->transform().SetPosition(p.car->transform().position());
  auto* box = zone->AddComponent<BoxCollider>();
  // As a trigger the box reports the car inside it without pushing it away.
  box->isTrigger = true;
  box->size = {16, 4, 30};
  zone->AddComponent<BrakeZone>()->targetSpeed = 60;
  p.w.Steps(2);
  EXPECT_TRUE(p.player->inBrakeZone);
  EXPECT_FLOAT_EQ(p.player->maximumSpeedInBrakeZone, 60);
  // The zone is moved instead of the car, so the car's tracking is not disturbed. 300 m is far
  // beyond the box's 30 m length, and a limit of 0 afterwards means that none applies.
  zone->transform().SetPosition(p.car->transform().position() + Vector3{0, 0, 300});
  p.w.Steps(2);
  EXPECT_FALSE(p.player->inBrakeZone);
  EXPECT_FLOAT_EQ(p.player->maximumSpeedInBrakeZone, 0);
}

// A hit on the car body along its contact normal at `normalSpeed` m/s.
Collision Hit(CarController& car, float normalSpeed) {
  Collision c;
  ContactPoint contact;
  contact.normal = Vector3{1, 0, 0};
  contact.thisCollider = car.GetComponent<BoxCollider>();
  c.contacts.push_back(contact);
  // The 3 m/s along z is at right angles to the contact normal, so it must not add to the damage:
  // a hit at 20 counts 20.
  c.relativeVelocity = Vector3{normalSpeed, 0, 3};
  return c;
}

TEST(PlayerDamage, DeliveryHitsCountOncePerCrashAndDestroyTheCarPastTheLimit) {
  PlayerOnCircle p(ChallengeType::DELIVERY, 0, -1, 1);
  p.w.Steps(static_cast<int>(2 / testing::kStep));  // past the first 1.5 s of game time
  p.player->PlayerCollision(*p.car, Hit(*p.car, 20));
  p.w.Steps(10);
  // Only ten steps after the first hit, this one belongs to the same crash and adds nothing. The
  // later hits wait two seconds each in order to count.
  p.player->PlayerCollision(*p.car, Hit(*p.car, 20));  // the same crash
  EXPECT_FLOAT_EQ(p.player->damageTaken, 20);
  p.w.Steps(static_cast<int>(2 / testing::kStep));
  // The sign depends only on which way the normal points, so -20 adds 20 as well. The total of 40
  // is still below the limit of 50.
  p.player->PlayerCollision(*p.car, Hit(*p.car, -20));
  EXPECT_FLOAT_EQ(p.player->damageTaken, 40);
  EXPECT_EQ(p.w.race->current(), RaceSequence::DRIVE);
  p.w.Steps(static_cast<int>(2 / testing::kStep));
  // 40 + 15 = 55 passes the limit, which ends the run at once as a defeat, without the car
  // reaching any finish.
  p.player->PlayerCollision(*p.car, Hit(*p.car, 15));
  EXPECT_FLOAT_EQ(p.player->damageTaken, 55);
  EXPECT_EQ(p.w.race->current(), RaceSequence::RESULTS);
  EXPECT_FALSE(p.w.race->playerVictory);
}

TEST(PlayerDamage, OnlyDeliveryBodyHitsWhileDrivingCount) {
  PlayerOnCircle p(ChallengeType::TIME_ATTACK, 0, -1, 1);
  // The same wait and the same body contact as in the delivery test, so the challenge type is all
  // that keeps this hit from counting.
  p.w.Steps(static_cast<int>(2 / testing::kStep));
  p.player->PlayerCollision(*p.car, Hit(*p.car, 30));
  EXPECT_FLOAT_EQ(p.player->damageTaken, 0);
}

TEST(PlayerHold, CountdownHoldsTheCarUntilItsLastSecondAndResultsStopIt) {
  PlayerOnCircle p(ChallengeType::TEST_DRIVE, 0, -1, 99, 40);
  p.w.race->SetCurrent(RaceSequence::COUNTDOWN);
  p.w.race->countdownTimer = 3;
  // A turned wheel, so that the zero expected after the step shows the hold centring it.
  p.car->steerInput = 0.7f;
  p.w.Steps(1);
  EXPECT_FLOAT_EQ(p.car->brakeInput, 1);
  EXPECT_FLOAT_EQ(p.car->steerInput, 0);
  EXPECT_FALSE(VehicleSettings::Get().autoReverse);
  p.w.race->countdownTimer = 0.5f;
  // The hold left the brake at 1, so it is cleared here: still 0 after the step means that the
  // hold no longer applies it. With 0.5 s left the countdown is in its last second, and reversing
  // is allowed again.
  p.car->brakeInput = 0;
  p.w.Steps(1);
  EXPECT_FLOAT_EQ(p.car->brakeInput, 0);
  EXPECT_TRUE(VehicleSettings::Get().autoReverse);
}

}  // namespace
}  // namespace kestrova

namespace kestrova {
namespace {

// The car's body and sensors per layer name, to see the reset grace come and go.
bool PassesThroughCars(const CarController& car) { return car.gameObject().layer != LayerMask::NameToLayer("Car"); }

TEST(PlayerBackOnTheRoad, TheResetKeyPutsTheCarOnItsNearestLaneFacingTheRunWithAGracePeriod) {
  PlayerOnCircle p(ChallengeType::TEST_DRIVE, 0, -1, 99, 40);
  for (int i = 1; i <= 6; ++i) p.Into(i);
  // Thrown across the road, turned round and spinning, on the second lane.
  const TrackInterface& target = *p.track->GetInterface(p.player->GetCurrentTarget());
  // Lane 1 and not the default lane 0, so that the reset has to pick the nearest lane to pass.
  const Vector3 secondLane = target.GetMatchingRaceLineNode(1)->position();
  p.car->transform().SetPositionAndRotation(secondLane + Vector3{0, 0.5f, 0},
                                            Quaternion::AngleAxis(160, Vector3::up()) * target.rotation());
  p.player->rigidBody->SetAngularVelocity({0, 3, 0});
  p.w.Steps(1);
  // The same event that the R key raises on the race screen, invoked directly because this world
  // has no buttons. The next step carries it out.
  p.w.race->onPlayerResetRequest.Invoke();
  p.w.Steps(1);
  EXPECT_EQ(p.player->resetCount(), 1);
  EXPECT_EQ(p.player->GetCurrentRaceLine(), 1);
  EXPECT_LT(Vector3::Angle(heading::HorizontalDirection(p.car->transform().forward()),
                           heading::HorizontalDirection(target.look())),
            15.0f);
  EXPECT_LT(p.player->rigidBody->angularVelocity().magnitude(), 0.5f);
  EXPECT_TRUE(p.player->inResetGrace());
  EXPECT_TRUE(PassesThroughCars(*p.car));
  // The grace period lasts at most 1.5 s. The extra step makes up for the cast cutting off a part
  // of a step, and by then the car must be back on its own layer.
  p.w.Steps(static_cast<int>(1.5f / testing::kStep) + 1);
  EXPECT_FALSE(p.player->inResetGrace());
  EXPECT_FALSE(PassesThroughCars(*p.car));
}

TEST(PlayerBackOnTheRoad, AStuckCarIsPutBackAfterFourSeconds) {
  struct Case {
    const char* name;
    Quaternion turn;  // applied to the section's own facing
    Vector3 offset;   // from the lane, m
    bool throttle;
  };
  const Case cases[] = {
      {"on its roof", Quaternion::AngleAxis(180, Vector3::forward()), {0, 1.5f, 0}, false},
      {"off the road", Quaternion::identity(), {0, 0.5f, 30}, false},
      {"wedged, throttle held", Quaternion::identity(), {0, 0.5f, 0}, true},
  };
  for (const Case& c : cases) {
    PlayerOnCircle p(ChallengeType::TEST_DRIVE, 0, -1, 99, 40);
    for (int i = 1; i <= 4; ++i) p.Into(i);
    const TrackInterface& target = *p.track->GetInterface(p.player->GetCurrentTarget());
    // The offsets are given in the section's own frame, so "up" and "sideways" hold wherever on
    // the circle the car is.
    Vector3 offset = target.rotation() * c.offset;
    // Off the road means sideways, beyond the wall.
    if (c.offset.z > 0) offset = Vector3::Cross(Vector3::up(), target.look()).normalized() * c.offset.z;
    p.car->transform().SetPositionAndRotation(target.GetMatchingRaceLineNode(0)->position() + offset,
                                              target.rotation() * c.turn);
    // Wedged: a wall right in front of the bonnet.
    if (c.throttle) {
      // The wall is 1 m thick and centred 3.5 m ahead, so its near face is 3 m from the car's
      // position.
      GameObject* wall = GameObject::Create("Wall");
      wall->transform().SetPositionAndRotation(p.car->transform().position() + target.look() * 3.5f, target.rotation());
      wall->AddComponent<BoxCollider>()->size = {20, 4, 1};
    }
    p.car->canControl = true;
    p.car->throttleInput = c.throttle ? 1.0f : 0.0f;
    // The two waits put the four-second limit between them: no reset by 3.5 s, and one by 5 s in
    // total.
    p.w.Steps(static_cast<int>(3.5f / testing::kStep));
    EXPECT_EQ(p.player->resetCount(), 0) << c.name;
    // Against the wall the count starts at the contact, a moment after the start.
    p.w.Steps(static_cast<int>(1.5f / testing::kStep));
    // Exactly one: once put back, the car must not be taken for stuck again straight away.
    EXPECT_EQ(p.player->resetCount(), 1) << c.name;
    // An up component above 0.9 means tilted by less than about 26°, so the car from the roof case
    // stands on its wheels again.
    EXPECT_GT(p.car->transform().up().y, 0.9f) << c.name;
  }
}

}  // namespace
}  // namespace kestrova
