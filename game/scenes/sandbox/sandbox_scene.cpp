/*
 * Builds a small driving world from SandboxOptions: a waypoint loop, the player's car, traffic on
 * the same loop and a chase camera. LoadSandbox brings in the track scene first and adds this one
 * over it, because Build looks for the track's manager and race screens among the objects already
 * present. The loop is shared by the pilots of all the cars, which keeps it alive after Build
 * returns. Once the loop is chosen, the rest of Build works the same on a track and on flat
 * ground.
 */
#include "game/scenes/sandbox/sandbox_scene.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/scenes/models/car_model.h"
#include "game/scenes/models/scenery.h"
#include "game/scenes/sandbox/sandbox_driver.h"
#include "game/track/race_track_manager.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/vehicle.h"
#include "platform/vehicle/waypoint_driver.h"

namespace kestrova {

namespace {
// The track's chain of interfaces, driven in chain order.
class ChainWaypoints : public IWaypointSource {
 public:
  // Copies the positions once, so the cars need nothing more from the track manager, and keeps the
  // widest interface as the width for the whole chain.
  explicit ChainWaypoints(const RaceTrackManager& track) {
    for (int i = 0; i < track.GetInterfaceCount(); ++i) {
      points_.push_back(track.GetInterface(i)->position());
      width_ = std::max(width_, track.GetInterface(i)->width());
    }
  }
  int count() const override { return static_cast<int>(points_.size()); }
  // An index outside the chain throws, so callers wrap it with count() first.
  Vector3 position(int i) const override { return points_.at(static_cast<std::size_t>(i)); }
  float laneWidth() const override { return width_ * 0.5f; }

 private:
  std::vector<Vector3> points_;
  float width_ = 0;
};

// A circle of waypoints, driven clockwise seen from above.
class LoopWaypoints : public IWaypointSource {
 public:
  LoopWaypoints(float radius, int count) : radius_(radius), count_(count) {}
  int count() const override { return count_; }
  // Point 0 lies at +z and the angle grows towards +x. With 48 points each step is 7.5 degrees, so
  // point 12 is at (radius, 0, 0).
  Vector3 position(int i) const override {
    float a = 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(count_);
    return {std::sin(a) * radius_, 0, std::cos(a) * radius_};
  }
  float laneWidth() const override { return 8; }

 private:
  float radius_;
  int count_;
};

CarController* SpawnCar(const models::CarStyle& style, Vector3 at, Quaternion facing, const std::string& name) {
  VehicleTuning tuning = TuningForCar("default");
  // The physics wheel takes the drawn wheel's radius; otherwise the model's wheels would float
  // above the road or sink into it.
  tuning.wheelRadius = style.wheelRadius;
  CarController* car = CreateCar(tuning, at, facing, name);
  GameObject* model = models::BuildCarModel(style, name + " Model");
  // Passing false keeps the model's local pose, so it lands on the car wherever the car was
  // spawned.
  model->transform().SetParent(&car->transform(), false);
  car->gameObject().AddComponent<CarVisualSync>();
  return car;
}

// Flat ground with trees round the circle the cars follow.
std::shared_ptr<const IWaypointSource> BuildFlatGround(const SandboxOptions& options) {
  GameObject* ground = models::BuildGround(1200);
  auto* floor = ground->AddComponent<BoxCollider>();
  floor->size = {1200, 1, 1200};
  // The box is 1 m thick and centred half a metre down, which puts its top face at height 0, level
  // with the waypoints.
  floor->center = {0, -0.5f, 0};
  std::vector<Vector3> trees;
  for (int i = 0; i < 40; ++i) {
    float a = 2 * Mathf::PI * i / 40.0f;
    // Three staggered rings outside the driving line: a loop radius of 60 puts trees at 82, 91 and
    // 100 m.
    float r = options.loopRadius + 22 + 9 * static_cast<float>(i % 3);
    trees.push_back({std::sin(a) * r, 0, std::cos(a) * r});
  }
  models::BuildTrees(trees, 7);
  return std::make_shared<LoopWaypoints>(options.loopRadius, 48);
}

void Build(const SandboxOptions& options) {
  // The track scenes carry a race's screens; the sandbox is no race.
  for (const char* screen : {"RaceHUD", "RaceHUD Panels"})
    if (GameObject* hud = GameObject::Find(screen)) hud->SetActive(false);
  // With no track scene asked for, a track manager that happens to exist is ignored.
  RaceTrackManager* track = options.trackScene.empty() ? nullptr : RaceTrackManager::instance();
  models::ApplySky(options.trackScene == "Coast_Road_new" ? models::SkyLook::Coast : models::SkyLook::Circuit);
  models::BuildSun();
  std::shared_ptr<const IWaypointSource> loop;
  // Two interfaces or fewer make no loop to lap, so such a track gets the flat ground as well.
  if (track && track->GetInterfaceCount() > 2)
    loop = std::make_shared<ChainWaypoints>(*track);
  else
    loop = BuildFlatGround(options);

  // The player starts on the loop, heading along it.
  Vector3 start = loop->position(0);
  Quaternion heading = Quaternion::LookRotation(loop->position(1) - start);
  // Spawned 0.6 m up so that the car settles onto the surface instead of starting inside it.
  CarController* player = SpawnCar({}, start + Vector3{0, 0.6f, 0}, heading, "Player");
  auto* pilot = player->gameObject().AddComponent<WaypointDriver>();
  pilot->waypoints = loop;
  // The car already stands on point 0, so its first goal is the next one.
  pilot->currentWaypoint = 1;
  player->gameObject().AddComponent<SandboxDriver>()->autopilot = options.autopilot;
  VehicleSettings::Get().SetActivePlayerVehicle(player);

  // Five cars on 48 points start at 3, 12, 22, 31 and 41. The remainder wraps the index on short
  // chains, and with no traffic the division by the car count is never reached.
  for (int i = 0; i < options.trafficCars; ++i) {
    // The first one just ahead of the player, so that the start shows traffic; the rest spread out.
    int at = (3 + i * loop->count() / options.trafficCars) % loop->count();
    Vector3 p = loop->position(at);
    Quaternion r = Quaternion::LookRotation(loop->position((at + 1) % loop->count()) - p);
    CarController* car =
        SpawnCar(models::CarStyle::Traffic(i), p + Vector3{0, 0.6f, 0}, r, "Traffic " + std::to_string(i + 1));
    car->externalController = true;
    auto* driver = car->gameObject().AddComponent<WaypointDriver>();
    driver->waypoints = loop;
    driver->currentWaypoint = (at + 1) % loop->count();
    // Speeds run 45, 50, 55, 60 and then repeat, so neighbouring cars close up and draw apart.
    driver->targetSpeed = 45 + 5 * static_cast<float>(i % 4);
  }

  GameObject* camera = GameObject::Create("Main Camera");
  camera->tag = "MainCamera";
  camera->transform().SetPosition(start + Vector3{0, 3, -7});
  auto* cam = camera->AddComponent<Camera>();
  cam->fieldOfView = 60;
  cam->farClipPlane = 1500;
  auto* chase = camera->AddComponent<ChaseCamera>();
  chase->target = &player->gameObject();
  VehicleSettings::Get().SetActivePlayerCamera(chase);
  camera->AddComponent<SandboxHud>();
}
}  // namespace

void RegisterSandboxScene(SceneManager& scenes, const SandboxOptions& options) {
  SceneDefinition def;
  // The options are captured by value, so the scene can be built after the caller's copy is gone.
  // Build uses these, not the ones given to LoadSandbox, so both calls need the same options.
  def.build = [options](SceneBuild&) { Build(options); };
  scenes.RegisterScene(kSandboxScene, std::move(def));
}

void LoadSandbox(SceneManager& scenes, const SandboxOptions& options) {
  // The tests run in order: a scene that is not registered is never loaded, and a null result
  // counts as not on track.
  bool onTrack = !options.trackScene.empty() && scenes.HasScene(options.trackScene) &&
                 scenes.LoadScene(options.trackScene) != nullptr;
  if (!options.trackScene.empty() && !onTrack)
    Log::Warning("Sandbox: the track scene " + options.trackScene + " did not load; driving on flat ground");
  // Additive keeps the track that was just loaded; Single replaces whatever scene was open.
  scenes.LoadScene(kSandboxScene, onTrack ? LoadSceneMode::Additive : LoadSceneMode::Single);
}

}  // namespace kestrova
