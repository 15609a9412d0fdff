/*
 * Lets WaypointDriver steer cars along simple routes and measures the outcome from their
 * positions. Oval supplies a closed loop and can also tell how far a point lies from it, which
 * gives the lane-keeping test its measure. The second test puts a fast car behind a slow one on a
 * straight line and follows the gap between them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/platform/vehicle/vehicle_fixture.h"

namespace kestrova {
namespace {

using testing::DrivingScene;

// An oval of two 150 m straights joined by half circles of 60 m radius.
struct Oval : IWaypointSource {
  std::vector<Vector3> points;
  Oval() {
    // Stops at z = 60, since the first point of the next arc is (60, 75) and would otherwise be
    // doubled. The other three pieces join in the same way.
    for (int i = 0; i < 10; ++i) points.push_back({60, 0, -75 + i * 15.0f});
    for (int i = 0; i < 12; ++i) {
      // Runs from 0 to 165 degrees in steps of 15, so i = 6 gives the top of the bend at (0, 135).
      const float a = Mathf::PI * i / 12;
      points.push_back({60 * std::cos(a), 0, 75 + 60 * std::sin(a)});
    }
    for (int i = 0; i < 10; ++i) points.push_back({-60, 0, 75 - i * 15.0f});
    for (int i = 0; i < 12; ++i) {
      const float a = Mathf::PI + Mathf::PI * i / 12;
      points.push_back({60 * std::cos(a), 0, -75 + 60 * std::sin(a)});
    }
  }
  int count() const override { return static_cast<int>(points.size()); }
  Vector3 position(int i) const override { return points[i]; }
  float laneWidth() const override { return 8; }
  // Distance from p to the closed polyline.
  float Offset(Vector3 p) const {
    float best = 1e9f;
    for (int i = 0; i < count(); ++i) {
      // The modulo joins the last point back to the first, closing the loop.
      const Vector3 a = points[i], b = points[(i + 1) % count()];
      const Vector3 ab = b - a;
      // Clamping keeps the nearest point on the segment. From (60, -75) to (60, -60), a car at
      // (62, -70) gives t = 75 / 225 = 1/3 and a distance of 2. Neighbouring points must differ,
      // or the division is by zero.
      const float t = Mathf::Clamp01(Vector3::Dot(Vector3{p.x, 0, p.z} - a, ab) / ab.sqrMagnitude());
      best = std::min(best, Vector3::Distance({p.x, 0, p.z}, a + ab * t));
    }
    return best;
  }
};

TEST(WaypointDriver, DrivesFiveLapsOfAClosedLoopWithoutLeavingTheRoad) {
  DrivingScene s;
  auto oval = std::make_shared<Oval>();
  CarController* car = CreateCar(TuningForCar("default"), {60, 0.3f, -70});
  auto* driver = car->gameObject().AddComponent<WaypointDriver>();
  driver->waypoints = oval;
  driver->targetSpeed = 90;
  float worst = 0;
  const float lapLength = 2 * 150 + 2 * Mathf::PI * 60;
  // Capped at 300 simulated seconds, so a stuck car fails the lap check instead of hanging the
  // test.
  for (int i = 0; i < 50 * 300 && driver->lap() < 6; ++i) {
    s.Steps(1);
    // The first lap is left out while the car settles onto the route.
    if (driver->lap() >= 1) worst = std::max(worst, oval->Offset(car->transform().position()));
  }
  EXPECT_GE(driver->lap(), 6);  // five whole laps after the first
  EXPECT_LT(worst, oval->laneWidth() * 0.5f);
  EXPECT_GT(lapLength, 0);
}

TEST(WaypointDriver, SlowsForACarAhead) {
  DrivingScene s;
  struct Line : IWaypointSource {
    int count() const override { return 40; }
    Vector3 position(int i) const override { return {0, 0, i * 50.0f}; }
  };
  auto line = std::make_shared<Line>();
  CarController* slow = CreateCar(TuningForCar("default"), {0, 0.3f, 60}, {}, "Slow");
  auto* slowDriver = slow->gameObject().AddComponent<WaypointDriver>();
  slowDriver->waypoints = line;
  slowDriver->targetSpeed = 30;
  // Each car is given the next point ahead of its start: z = 100 for the slow one at 60, and z =
  // 50 for the fast one at 0.
  slowDriver->currentWaypoint = 2;
  CarController* fast = CreateCar(TuningForCar("default"), {0, 0.3f, 0}, {}, "Fast");
  auto* fastDriver = fast->gameObject().AddComponent<WaypointDriver>();
  fastDriver->waypoints = line;
  fastDriver->targetSpeed = 100;
  fastDriver->currentWaypoint = 1;
  float closest = 1e9f;
  for (int i = 0; i < 50 * 40; ++i) {
    s.Steps(1);
    // The gap is measured between the cars' positions, not their bumpers, and goes negative if the
    // fast car gets past.
    closest = std::min(closest, slow->transform().position().z - fast->transform().position().z);
  }
  EXPECT_GT(closest, 5);  // never ran into it
  // Its own target is 100, so ending within 8 of the slow car shows that it is being held back.
  EXPECT_NEAR(fast->speed(), slow->speed(), 8);
}

}  // namespace
}  // namespace kestrova
