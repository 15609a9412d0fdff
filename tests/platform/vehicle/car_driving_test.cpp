#include <gtest/gtest.h>

#include <cmath>

#include "tests/platform/vehicle/vehicle_fixture.h"

namespace kestrova {
namespace {

using testing::DrivingScene;

TEST(CarDriving, ReachesTheAuthoredTopSpeedOnTheFlat) {
  for (const char* code : {"default", "Q17", "HL5"}) {
    DrivingScene s;
    const VehicleTuning t = TuningForCar(code);
    CarController* car = CreateCar(t, {0, 0.3f, -2900});
    car->throttleInput = 1;
    s.Steps(50 * 90);
    EXPECT_NEAR(car->speed(), t.topSpeed, t.topSpeed * 0.05f) << code;
    EXPECT_EQ(car->currentGear(), static_cast<int>(t.gears.size())) << code;
    EXPECT_NEAR(car->transform().position().x, 0, 2.0f) << code;  // straight on
  }
}

TEST(CarDriving, StopsFrom100InAPlausibleDistance) {
  DrivingScene s;
  VehicleSettings::Get().autoReverse = false;  // stay stopped once stopped
  CarController* car = CreateCar(TuningForCar("default"), {0, 0.3f, -2900});
  car->throttleInput = 1;
  ASSERT_GE(s.Until([&] { return car->speed() >= 100; }, 30), 0);
  const Vector3 from = car->transform().position();
  car->throttleInput = 0;
  car->brakeInput = 1;
  ASSERT_GE(s.Until([&] { return std::fabs(car->forwardSpeed()) < 0.5f; }, 10), 0);
  const float distance = Vector3::Distance(from, car->transform().position());
  EXPECT_GT(distance, 30);  // no better than about 1.3 g
  EXPECT_LT(distance, 60);  // no worse than about 0.65 g
}

TEST(CarDriving, HoldsACircleAtASteadySpeed) {
  DrivingScene s;
  CarController* car = CreateCar(TuningForCar("default"), {0, 0.3f, 0});
  car->steerInput = 0.5f;
  // A cruise control holds 40 km/h, as a driver would.
  struct Cruise : Component {
    CarController* car = nullptr;
    void FixedUpdate() override { car->throttleInput = Mathf::Clamp01((40 - car->speed()) / 5 + 0.2f); }
  };
  car->gameObject().AddComponent<Cruise>()->car = car;
  s.Steps(50 * 15);
  // Sample a few laps: speed and radius stay steady, and it turns right for positive steering.
  float minSpeed = 1e9f, maxSpeed = 0, minR = 1e9f, maxR = 0;
  Vector3 lo{1e9f, 0, 1e9f}, hi{-1e9f, 0, -1e9f};
  std::vector<Vector3> path;
  for (int i = 0; i < 50 * 20; ++i) {
    s.Steps(1);
    minSpeed = std::min(minSpeed, car->speed());
    maxSpeed = std::max(maxSpeed, car->speed());
    path.push_back(car->transform().position());
    lo = Vector3::Min(lo, path.back());
    hi = Vector3::Max(hi, path.back());
  }
  const Vector3 centre = (lo + hi) * 0.5f;
  for (const Vector3& p : path) {
    const float r = Vector3::Distance({p.x, 0, p.z}, {centre.x, 0, centre.z});
    minR = std::min(minR, r), maxR = std::max(maxR, r);
  }
  EXPECT_GT(minSpeed, 10);
  EXPECT_LT(maxSpeed - minSpeed, maxSpeed * 0.1f);
  EXPECT_LT(maxR - minR, maxR * 0.1f);
  EXPECT_GT(car->transform().position().y, -0.1f);  // still on its wheels
  EXPECT_NEAR(minSpeed, 40, 4);
  EXPECT_GT(Vector3::Dot(car->GetComponent<Rigidbody>()->angularVelocity(), Vector3::up()),
            0);  // clockwise from above: right
}

TEST(CarDriving, CorneringSpeedGrowsWithTheRadius) {
  // At full steering lock the car slides out to the radius its grip allows; at two lock angles
  // the wider circle must be driven faster.
  float speeds[2];
  const float steer[2] = {1.0f, 0.35f};
  for (int k = 0; k < 2; ++k) {
    DrivingScene s;
    VehicleTuning t = TuningForCar("default");
    t.steerAngleHigh = t.steerAngleLow;  // keep the lock at speed
    CarController* car = CreateCar(t, {0, 0.3f, 0});
    car->steerAssist = 0;
    car->steerInput = steer[k];
    car->throttleInput = 0.6f;
    s.Steps(50 * 20);
    speeds[k] = car->speed();
  }
  EXPECT_GT(speeds[1], speeds[0] * 1.3f);
}

TEST(CarDriving, HoldingBrakeAtAStandstillDrivesBackwards) {
  struct Case {
    bool autoReverse;
    bool backwards;
  };
  for (Case c : {Case{true, true}, Case{false, false}}) {
    DrivingScene s;
    VehicleSettings::Get().autoReverse = c.autoReverse;
    CarController* car = CreateCar(TuningForCar("default"), {0, 0.3f, 0});
    s.Steps(25);
    car->brakeInput = 1;
    s.Steps(50 * 4);
    EXPECT_EQ(car->direction() == -1, c.backwards);
    if (c.backwards) {
      EXPECT_LT(car->forwardSpeed(), -5);
      EXPECT_LT(car->transform().position().z, -3);
      EXPECT_EQ(car->currentGear(), -1);
      car->brakeInput = 0;
      car->throttleInput = 1;  // the throttle now brakes, then drives forward again
      s.Steps(50 * 4);
      EXPECT_EQ(car->direction(), 1);
      EXPECT_GT(car->forwardSpeed(), 5);
    } else {
      EXPECT_LT(std::fabs(car->forwardSpeed()), 0.5f);
    }
  }
}

TEST(CarDriving, SettlesAtRestWithoutInput) {
  // Placed on its wheels or dropped onto them, a car left alone comes to rest within 2 s and
  // stays there: the speed it reports is the speed it moves with.
  struct Case {
    const char* code;
    float dropHeight;
  };
  for (Case c : {Case{"default", 0}, Case{"default", 0.3f}, Case{"Q17", 0.5f}}) {
    DrivingScene s;
    CarController* car = CreateCar(TuningForCar(c.code), {0, c.dropHeight, 0});
    s.Steps(1);  // a car that has not stepped yet reads zero
    EXPECT_GE(s.Until([&] { return car->speed() < 0.1f; }, 2.0f), 0) << c.code << " " << c.dropHeight;
    s.Steps(25);
    float worst = 0;
    for (int i = 0; i < 100; ++i, s.Steps(1)) worst = std::max(worst, car->speed());
    EXPECT_LT(worst, 0.1f) << c.code << " " << c.dropHeight;
    EXPECT_NEAR(car->transform().position().y, 0, 0.02f) << c.code;
  }
}

TEST(CarDriving, NonFiniteInputsAreClampedAndLoggedOnce) {
  DrivingScene s;
  CarController* car = CreateCar(TuningForCar("default"), {0, 0.3f, 0});
  for (int i = 0; i < 20; ++i) {
    car->throttleInput = std::nanf("");
    car->steerInput = INFINITY;
    s.Steps(1);
  }
  EXPECT_EQ(s.world.log().Count("non-finite input"), 1);
  EXPECT_TRUE(std::isfinite(car->transform().position().x));
  EXPECT_LT(car->speed(), 5);  // settles on its wheels, goes nowhere
}

TEST(CarDriving, SameDriveTwiceIsBitIdentical) {
  auto run = [] {
    DrivingScene s;
    CarController* a = CreateCar(TuningForCar("default"), {0, 0.3f, 0}, {}, "A");
    CarController* b = CreateCar(TuningForCar("Q17"), {1.0f, 0.3f, 12}, Quaternion::Euler(0, 180, 0), "B");
    a->throttleInput = b->throttleInput = 1;
    a->steerInput = 0.1f;
    s.Steps(50 * 8);
    return s.physics.StateHash();
  };
  EXPECT_EQ(run(), run());
}

TEST(CarDriving, PlayerCollisionIsAnnounced) {
  DrivingScene s;
  CarController* car = CreateCar(TuningForCar("default"), {0, 0.3f, 0});
  GameObject* wall = GameObject::Create("Wall");
  wall->transform().SetPosition({0, 1, 30});
  wall->AddComponent<BoxCollider>()->size = {20, 2, 1};
  int hits = 0;
  float normalSpeed = 0;
  auto sub = VehicleSettings::Get().onPlayerCollision.Subscribe([&](CarController& c, const Collision& col) {
    if (col.gameObject != wall || hits++ > 0) return;
    normalSpeed = std::fabs(Vector3::Dot(col.relativeVelocity, col.GetContact(0).normal));
  });
  VehicleSettings::Get().SetActivePlayerVehicle(car);
  car->throttleInput = 1;
  s.Steps(50 * 5);
  EXPECT_GE(hits, 1);
  EXPECT_GT(normalSpeed, 5);  // the first contact carries the impact speed
}

}  // namespace
}  // namespace kestrova
