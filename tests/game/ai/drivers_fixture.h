#pragma once
// A race in a headless world for the driver tests: the physics, a game manager holding one
// challenge, the race session and a track model, either a real track scene with one of its
// variants or a small chain on flat ground. Cars are the platform's drivable cars.

#include <memory>
#include <string>
#include <vector>

#include "game/core/challenge_definition.h"
#include "game/core/game_manager.h"
#include "game/core/template_catalog.h"
#include "game/race/race_sequence_manager.h"
#include "game/scenes/track/track_scenes.h"
#include "game/track/race_track_manager.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "tests/game/track/chain_fixtures.h"
#include "tests/platform/vehicle/vehicle_fixture.h"
#include "tests/support/test_world.h"

namespace kestrova::testing {

inline constexpr float kStep = 0.02f;

class DriversWorld {
 public:
  TestWorld world;
  PhysicsWorld physics{world.engine()};
  ChallengeDefinition challenge;
  GameManager* gameManager = nullptr;
  RaceSequenceManager* race = nullptr;

  DriversWorld() {
    VehicleSettings::Get().Reset();
    Time::SetTimeScale(1);
  }
  ~DriversWorld() {
    VehicleSettings::Get().Reset();
    TemplateCatalog::Clear();
  }

  // A real track scene ("Race_Circuit", "Coast_Road_new") with the named variant in place.
  RaceTrackManager* LoadTrack(const std::string& scene, const std::string& variant) {
    RegisterTrackScenes(world.engine(), KESTROVA_SOURCE_DATA_DIR);
    if (!world.scenes().LoadScene(scene)) return nullptr;
    const Prefab* prefab = TemplateCatalog::Find(variant);
    if (!prefab) return nullptr;
    if (RaceTrackManager* old = RaceTrackManager::instance()) DestroyImmediate(&old->gameObject());
    Instantiate(*prefab);
    challenge.sceneName = scene;
    challenge.trackManager = variant;
    return RaceTrackManager::instance();
  }

  // A chain on a flat ground plane.
  RaceTrackManager* BuildTrack(const RaceTrackChain& chain) {
    GameObject* ground = GameObject::Create("Ground");
    ground->layer = LayerMask::NameToLayer("Road");
    ground->AddComponent<MeshCollider>()->sharedMesh = FlatRoad(2000);
    GameObject* go = GameObject::Create("Test_RaceTrackManagerA");
    auto* manager = go->AddComponent<RaceTrackManager>();
    static_cast<RaceTrackChain&>(*manager) = chain;
    return RaceTrackManager::instance();
  }

  // The game manager with `challenge` selected, and the race session in LOAD.
  void StartSession(ChallengeType type, int spawn, int end, int laps) {
    challenge.name = "Test_Challenge";
    challenge.type = type;
    challenge.playerSpawnInterface = spawn;
    challenge.endChallengeInterface = end;
    challenge.lapNumber = laps;
    gameManager = GameManager::instance();
    if (!gameManager) gameManager = GameObject::Create("GameManager")->AddComponent<GameManager>();
    gameManager->validChallenges = {&challenge};
    gameManager->challengeSelectedIndex = 0;
    // A track scene brings its own session.
    race = RaceSequenceManager::instance();
    if (!race) race = GameObject::Create("RaceSequenceManager")->AddComponent<RaceSequenceManager>();
    race->InitializeTimeGaps();
  }

  void Drive() { race->SetCurrent(RaceSequence::DRIVE); }

  // A car dropped on lane `lane` of interface `at`, facing along the chain (or against it).
  CarController* SpawnCar(int at, int lane, bool reverse = false, const std::string& name = "Car") {
    RaceTrackManager* track = RaceTrackManager::instance();
    const TrackInterface* ti = track->GetInterface(at);
    const RaceLineNode* node = ti->GetMatchingRaceLineNode(lane);
    Quaternion facing = ti->rotation();
    if (reverse) facing = Quaternion::AngleAxis(180, Vector3::up()) * facing;
    // As the launch leaves it: not controllable until the drive starts.
    CarController* car = CreateCar(TuningForCar("default"), node->position() + Vector3{0, 0.5f, 0}, facing, name);
    car->canControl = false;
    return car;
  }

  void Steps(int n) { world.Step(n, kStep); }
};

// A circle of interfaces on flat ground, driven clockwise seen from above: `count` interfaces,
// two lanes, one lane speed.
inline RaceTrackChain CircleChain(float radius, int count, float speed, float width = 14) {
  std::vector<InterfaceSpec> specs;
  for (int i = 0; i < count; ++i) {
    const float a = 360.0f * static_cast<float>(i) / static_cast<float>(count);
    const float r = a * Mathf::Deg2Rad;
    specs.push_back({{std::sin(r) * radius, 0, std::cos(r) * radius}, a + 90.0f});
  }
  RaceTrackChain chain = MakeChain(specs, width, {{0.3f, false, speed}, {0.7f, false, speed}});
  const float spacing = 2 * Mathf::PI * radius / static_cast<float>(count);
  for (TrackInterface& ti : chain._trackInterfaces) ti.SetRadius(spacing);
  return chain;
}

}  // namespace kestrova::testing
