/*
 * Goes through the trigger volumes each frame, measures the player's car against them, and shows,
 * hides or loads the portion scene that bears the volume's object name. A change returns at once,
 * so volumes earlier in loadTriggers go first and the rest wait for a later frame. Nothing happens
 * until there is a player car.
 */
#include "game/streaming/non_linear_race_loading.h"

#include "game/debug/debug_options.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {

void SetRootsActive(Scene& scene, bool active) {
  for (GameObject* root : scene.GetRootGameObjects()) root->SetActive(active);
}

}  // namespace

void NonLinearRaceLoading::Start() {
  if (loadTriggers.empty())
    for (Collider* c : gameObject().GetComponentsInChildren<Collider>(true)) loadTriggers.emplace_back(c);
}

void NonLinearRaceLoading::Update() {
  if (!playerCar) playerCar = VehicleSettings::Get().activePlayerVehicle;
  CarController* car = playerCar.get();
  if (!car) return;
  const DebugOptions& options = DebugOptions::Current();
  // Copied from the debug options each frame, so they replace distances set on the component as
  // soon as there is a car.
  unloadMargin = options.UnloadingMargin;
  frontLoadDistance = options.LoadingForwardDistance;
  rearLoadDistance = options.LoadingBehindDistance;

  SceneManager& scenes = Engine::Current().scenes();
  const Vector3 at = car->transform().position();
  const Vector3 forward = car->transform().forward();
  for (const Ref<Collider>& volume : loadTriggers) {
    Collider* trigger = volume.get();
    if (!trigger) continue;
    const Vector3 c = trigger->ClosestPoint(at);
    // A closest point at exactly the world origin is taken as no answer, and the volume is
    // skipped.
    if (c == Vector3::zero()) continue;
    const float d = Vector3::Distance(c, at);
    const bool ahead = Vector3::Dot(forward, c - at) >= 0;
    const float limit = ahead ? frontLoadDistance : rearLoadDistance;
    const std::string& name = trigger->gameObject().name;
    Scene* scene = scenes.GetSceneByName(name);
    if (scene && scene->isLoaded()) {
      std::vector<GameObject*> roots = scene->GetRootGameObjects();
      if (roots.empty()) continue;
      // Between the two distances nothing changes, which stops flicker at the border: with a limit
      // of 200 and a margin of 100, a portion shows below 200 and hides above 300. The first
      // root's state stands for all of them.
      if (d < limit && !roots.front()->activeSelf()) {
        SetRootsActive(*scene, true);
        return;
      }
      if (d > limit + unloadMargin && roots.front()->activeSelf()) {
        SetRootsActive(*scene, false);
        return;
      }
    } else if (!scene && d < limit) {
      // Loaded by the end of this frame, as the portions of RTLManager are: a portion that
      // arrived whenever a worker thread finished would make runs depend on the machine.
      if (!scenes.LoadScene(name, LoadSceneMode::Additive)) {
        Log::Error("Portion scene " + name + " does not exist");
        continue;
      }
      Log::Info("Loading Scene " + name);
      return;
    }
  }
  cleaningNeeded = false;
}

}  // namespace kestrova
