// The light traffic parts without physics: the driver follows its waypoint list (the reverse
// list from the mirrored start), and the wheels spin with the distance travelled and steer by
// ten times the car's heading change.
#include <gtest/gtest.h>

#include "game/track/waypoints_container.h"
#include "game/traffic/traffic_ai_controller.h"
#include "game/traffic/traffic_wheel.h"
#include "tests/support/expect_near.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

// A square of waypoints 40 m a side, each facing the next, and the same the other way round.
WaypointsContainer* Square() {
  auto* container = GameObject::Create("Waypoints")->AddComponent<WaypointsContainer>();
  const Vector3 corners[4] = {{0, 0, 0}, {0, 0, 40}, {40, 0, 40}, {40, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    GameObject* w = GameObject::Create("W" + std::to_string(i));
    w->transform().SetPosition(corners[i]);
    w->transform().LookAt(corners[(i + 1) % 4]);
    container->waypoints.emplace_back(w);
  }
  for (int i = 3; i >= 0; --i) container->waypointsRev.emplace_back(container->waypoints[i].get());
  return container;
}

TEST(TrafficLightDrivers, TheDriverFollowsItsListAndTheReverseListFromTheMirroredStart) {
  testing::TestWorld world;
  WaypointsContainer* square = Square();
  GameObject* car = GameObject::Create("Car");
  car->SetActive(false);
  auto* driver = car->AddComponent<TrafficAiController>();
  driver->waypointsContainer = square;
  driver->currentWaypointId = 1;
  driver->speed = 10;
  car->SetActive(true);
  EXPECT_EQ(driver->currentWaypoint.get(), square->waypoints[1].get());
  world.StepSeconds(3.6f, 0.02f);  // 36 m: within reach of the corner at (0, 0, 40)
  EXPECT_EQ(driver->currentWaypointId, 2);
  EXPECT_GT(car->transform().position().z, 30);

  GameObject* other = GameObject::Create("Oncoming");
  other->SetActive(false);
  auto* reverse = other->AddComponent<TrafficAiController>();
  reverse->waypointsContainer = square;
  reverse->isReverse = true;
  reverse->currentWaypointId = 1;
  other->SetActive(true);
  EXPECT_EQ(reverse->currentWaypointId, 3) << "count minus the start";
  EXPECT_EQ(reverse->currentWaypoint.get(), square->waypointsRev[3].get());
}

TEST(TrafficLightDrivers, WheelsSpinWithTheDistanceAndSteerTenTimesTheHeadingChange) {
  testing::TestWorld world;
  GameObject* car = GameObject::Create("Car");
  GameObject* front = GameObject::Create("Front wheel");
  front->transform().SetParent(&car->transform(), false);
  front->transform().SetLocalPosition({0.8f, 0.3f, 1.3f});
  auto* steered = front->AddComponent<TrafficWheel>();
  steered->turnSpeed = 90;  // degrees a metre
  steered->isDirectional = true;
  GameObject* rear = GameObject::Create("Rear wheel");
  rear->transform().SetParent(&car->transform(), false);
  auto* rolling = rear->AddComponent<TrafficWheel>();
  rolling->turnSpeed = 90;
  world.Step(1, 0.02f);

  car->transform().SetPosition({0, 0, 1});
  world.Step(1, 0.02f);
  testing::ExpectNear(rear->transform().localRotation() * Vector3::forward(),
                      Quaternion::AngleAxis(90, Vector3::right()) * Vector3::forward(), 1e-3f);

  car->transform().SetRotation(Quaternion::AngleAxis(2, Vector3::up()));
  world.Step(1, 0.02f);
  // The wheel's axle (its right) does not move with its spin: it shows the steering alone.
  EXPECT_NEAR(Vector3::SignedAngle(car->transform().right(), front->transform().right(), Vector3::up()), 20, 0.1f)
      << "ten times the car's 2 degree turn, relative to the car";
  EXPECT_NEAR(Vector3::SignedAngle(car->transform().right(), rear->transform().right(), Vector3::up()), 0, 0.1f);
}

}  // namespace
}  // namespace kestrova
