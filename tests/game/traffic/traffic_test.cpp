// Traffic on the coast road: the pool is made at the race spawn, cars are placed beyond the
// spawn distance on lanes of the chosen direction and drive them, never more than the pool at
// once, and go back to the pool once the player has left them behind.
#include <gtest/gtest.h>

#include <cmath>

#include <cmath>
#include "game/core/scene_names.h"
#include "game/race/race_sequence_manager.h"
#include "game/scenes/track/track_scenes.h"
#include "game/track/race_track_manager.h"
#include "game/traffic/traffic_manager.h"

#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/vehicle.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

class Traffic : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsoleLevel(LogLevel::Error);
    RegisterTrackScenes(world.engine(), KESTROVA_SOURCE_DATA_DIR);
    // At once: a loaded machine must not make the test wait on a worker thread.
    ASSERT_NE(world.scenes().LoadScene(scene_names::kCoastRoad), nullptr);
    track = RaceTrackManager::instance();
    ASSERT_NE(track, nullptr);
    const TrackInterface* start = track->GetInterface(40);
    player = CreateCar(TuningForCar("default"), start->position() + Vector3{0, 0.6f, 0}, start->rotation(), "Player");
    player->canControl = false;
    VehicleSettings::Get().SetActivePlayerVehicle(player);
    if (!RaceSequenceManager::instance()) GameObject::Create("Race")->AddComponent<RaceSequenceManager>();
    race = RaceSequenceManager::instance();
    ASSERT_NE(race, nullptr);
    traffic = track->gameObject().AddComponent<TrafficManager>();
    traffic->minTimeBetweenSpawns = 1;
    traffic->randomSpawnVariance = 0;
    // As the game authors it: a car placed just beyond the spawn distance must not be at once
    // beyond the despawn distance.
    traffic->despawnDistance = 250;
    world.Step(1, 0.02f);
    race->SetCurrent(RaceSequence::SPAWN);
    world.Step(30, 0.02f);
  }

  // Drives for `frames` steps; checks every placement and answers how many there were.
  int Drive(int frames, bool reverse) {
    std::vector<bool> wasActive(traffic->carPool.size(), false);
    std::vector<Vector3> placedAt(traffic->carPool.size());
    int placements = 0;
    for (int frame = 0; frame < frames; ++frame) {
      world.Step(1, 0.02f);
      EXPECT_LE(traffic->activeCarCount(), traffic->targetTrafficNumbers);
      for (std::size_t i = 0; i < traffic->carPool.size(); ++i) {
        GameObject* car = traffic->carPool[i].get();
        const bool active = car->activeSelf();
        if (active && !wasActive[i]) {
          ++placements;
          placedAt[i] = car->transform().position();
          EXPECT_GT(Vector3::Distance(placedAt[i], player->transform().position()), traffic->spawnDistance - 2);
          EXPECT_EQ(car->GetComponent<WaypointDriver>()->isReverse, reverse) << car->name;
          const int section = track->GetInterface(placedAt[i]);
          if (section == RaceTrackChain::kNoInterface) {
            ADD_FAILURE() << car->name << " placed off the road";
            continue;
          }
          Vector3 along = track->GetInterface(section)->look() * (reverse ? -1.0f : 1.0f);
          EXPECT_GT(Vector3::Dot(car->transform().forward(), along), 0.7f) << "faces its lane's way";
        }
        wasActive[i] = active;
      }
    }
    return placements;
  }

  void LeaveTheCarsBehind() {
    const TrackInterface* far = track->GetInterface((40 + 420) % track->GetInterfaceCount());
    player->GetComponent<Rigidbody>()->MovePosition(far->position() + Vector3{0, 0.6f, 0});
    // Behind the player a car goes at half the despawn distance, checked every 3 s. No new
    // placements meanwhile.
    traffic->SetEnabled(false);
    world.Step(200, 0.02f);
    traffic->SetEnabled(true);
  }

  testing::TestWorld world;
  PhysicsWorld physics{world.engine()};
  RaceTrackManager* track = nullptr;
  CarController* player = nullptr;
  RaceSequenceManager* race = nullptr;
  TrafficManager* traffic = nullptr;
};

TEST_F(Traffic, CarsArriveBeyondTheSpawnDistanceOnTheLanesOfEitherWayAndReturnToThePool) {
  ASSERT_EQ(traffic->carPool.size(), 3u) << "0.2 s, then one car every 0.05 s";
  EXPECT_EQ(traffic->activeCarCount(), 0) << "no placement before the drive";
  race->SetCurrent(RaceSequence::DRIVE);
  EXPECT_GE(Drive(300, false), 3) << "with the default ratio every car drives with the track";
  EXPECT_LE(physics.bodyCount(), 1 + 3) << "the player's car and the pool";
  std::vector<Vector3> before;
  for (const Ref<GameObject>& c : traffic->carPool) before.push_back(c->transform().position());
  world.Step(100, 0.02f);
  for (std::size_t i = 0; i < before.size(); ++i)
    if (traffic->carPool[i]->activeSelf())
      EXPECT_GT(Vector3::Distance(traffic->carPool[i]->transform().position(), before[i]), 10) << "drives its lane";

  LeaveTheCarsBehind();
  EXPECT_EQ(traffic->activeCarCount(), 0) << "every car fell behind and went back to the pool";
  ASSERT_EQ(traffic->carPool.size(), 3u) << "the cars are reused, not remade";

  traffic->ratioReverse = 1;
  EXPECT_GE(Drive(300, true), 1);
}

// With every pooled car on the road the traffic is simply full: said once, and not as an error.
TEST_F(Traffic, AFullPoolIsSaidOnceAndIsNoError) {
  race->SetCurrent(RaceSequence::DRIVE);
  world.Step(30, 0.02f);
  ASSERT_EQ(traffic->carPool.size(), 3u);
  for (const Ref<GameObject>& c : traffic->carPool) c->SetActive(true);
  for (int i = 0; i < 3; ++i) traffic->InitiateTrafficCar({}, Quaternion::identity(), false, 0);
  EXPECT_EQ(world.log().Count("No car available in object pool"), 1);
  EXPECT_EQ(world.log().CountAt(LogLevel::Error), 0);
}

TEST_F(Traffic, NoCarAppearsInThePlayersView) {
  // The player's camera (the track scene's own, else one made here) looks down the road from
  // just behind the car.
  Camera* camera = Camera::main();
  if (!camera) {
    GameObject* made = GameObject::Create("Main Camera");
    made->tag = "MainCamera";
    camera = made->AddComponent<Camera>();
  }
  camera->farClipPlane = 1500;
  GameObject* eye = &camera->gameObject();
  const Transform& car = player->transform();
  eye->transform().SetPositionAndRotation(car.position() - car.forward() * 6 + Vector3{0, 2.5f, 0}, car.rotation());
  race->SetCurrent(RaceSequence::DRIVE);
  std::vector<bool> wasActive(traffic->carPool.size(), false);
  int placements = 0;
  for (int frame = 0; frame < 400; ++frame) {
    world.Step(1, 0.02f);
    for (std::size_t i = 0; i < traffic->carPool.size(); ++i) {
      GameObject* placed = traffic->carPool[i].get();
      if (placed->activeSelf() && !wasActive[i]) {
        ++placements;
        const Vector3 to = placed->transform().position() + Vector3::up() - eye->transform().position();
        const Vector3 local = eye->transform().InverseTransformDirection(to);
        const float halfWidth =
            std::atan(std::tan(camera->fieldOfView * 0.5f * Mathf::Deg2Rad) * camera->aspect()) * Mathf::Rad2Deg;
        const bool inCone = local.z > 0 && std::atan2(std::fabs(local.x), local.z) * Mathf::Rad2Deg <= halfWidth;
        RaycastHit hit;
        const bool hidden = Physics::Raycast(eye->transform().position(), to.normalized(), hit, to.magnitude() - 1,
                                             LayerMask::DefaultRaycastLayers() & ~LayerMask::GetMask({"Car"}));
        EXPECT_TRUE(!inCone || hidden) << placed->name << " appeared in view";
      }
      wasActive[i] = placed->activeSelf();
    }
  }
  EXPECT_GE(placements, 1) << "placed out of view";
}

TEST_F(Traffic, ATrackWithinTheSpawnDistanceGetsNoTraffic) {
  traffic->spawnDistance = 100000;
  race->SetCurrent(RaceSequence::DRIVE);
  EXPECT_EQ(Drive(200, false), 0);
}

}  // namespace
}  // namespace kestrova
