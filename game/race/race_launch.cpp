/*
 * Takes a race from the garage to the start line through scene loads and sequence events.
 * StartLoadRace opens the loading scene, and OnSceneLoaded has it load the chosen track, then
 * hooks ChangeTrackManager and SpawnPlayerCar to that scene's race sequence. Both handlers finish
 * with GoToNext to move the sequence on, but a spawn that lacks something essential returns
 * without it. The selection, the track id and forceLoadState live on the game manager, which
 * carries them from one scene to the next.
 */
#include "game/race/race_launch.h"

#include "game/ai/ai_car_controller.h"
#include "game/core/car_custo.h"
#include "game/core/fader_manager.h"
#include "game/core/game_manager.h"
#include "game/core/scene_names.h"
#include "game/core/template_catalog.h"
#include "game/debug/debug_options.h"
#include "game/driving/car_drivers.h"
#include "game/driving/player_car_controller.h"
#include "game/driving/ui_dashboard_display.h"
#include "game/ghost/ghost_player.h"
#include "game/ghost/ghost_recorder.h"
#include "game/ghost/rival_run.h"
#include "game/race/race_sequence_manager.h"
#include "game/streaming/loading.h"
#include "game/track/race_track_manager.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {
bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The current choice, gathered afresh by each method that needs it. Any pointer may be null, but a
// challenge or a definition implies that `gm` is set, and a definition implies a car.
struct Selection {
  GameManager* gm = nullptr;
  const ChallengeDefinition* challenge = nullptr;
  CarCusto* car = nullptr;
  const CarDefinition* def = nullptr;
};

Selection Selected() {
  Selection s;
  s.gm = GameManager::instance();
  if (!s.gm) return s;
  s.challenge = s.gm->SelectedChallenge();
  s.car = s.gm->SelectedCar();
  s.def = s.car ? s.car->carDefRef : nullptr;
  return s;
}

// Logs the missing name itself, so callers only need to test for null.
GameObject* InstantiateNamed(const std::string& name, Vector3 at, Quaternion rotation) {
  const Prefab* prefab = TemplateCatalog::Find(name);
  if (!prefab) {
    Log::Error("No template named " + name);
    return nullptr;
  }
  return Instantiate(*prefab, at, rotation);
}

// Cars spawned here start with canControl off; `external` is true for those the computer drives.
void SetControl(GameObject& car, bool canControl, bool external) {
  if (CarController* vehicle = car.GetComponent<CarController>()) {
    vehicle->canControl = canControl;
    vehicle->externalController = external;
  }
}
}  // namespace

void RaceLaunch::Awake() {
  // An object that fails to register stops before subscribing, so it does not handle scene loads
  // as well.
  if (!RegisterSingleton(this)) return;
  sceneLoaded_ = Engine::Current().scenes().sceneLoaded.Subscribe(
      [this](Scene& scene, LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
}

void RaceLaunch::OnDestroy() { sceneLoaded_.Unsubscribe(); }

// The ray only goes down, so `from` must lie above the ground. Over ground at height 2, a start at
// height 10 gives 2.5.
Vector3 RaceLaunch::Drop(Vector3 from) {
  RaycastHit hit;
  if (Physics::Raycast(from, Vector3{0, -1, 0}, hit)) return hit.point + Vector3{0, 0.5f, 0};
  return from;
}

void RaceLaunch::StartLoadRace(const std::string& raceID) {
  Log::Info("StartLoadRace");
  // From here to the garage every frame is one physics step, so the run replays from its inputs.
  Time::SetFixedFrames(true);
  onStartLoadEvent.Invoke();
  GameManager* gm = GameManager::instance();
  // OnSceneLoaded uses this flag up when it puts the sequence back to LOAD.
  if (gm) gm->forceLoadState = true;
  if (FaderManager* fader = FaderManager::instance())
    StartTask(fader->LoadSceneWithFade(std::string(scene_names::kLoading), 0.5f, "", LoadSceneMode::Single));
  else
    Engine::Current().scenes().LoadScene(scene_names::kLoading, LoadSceneMode::Single);
  if (gm) gm->raceTrackID = raceID;
}

void RaceLaunch::OnSceneLoaded(Scene& scene, LoadSceneMode) {
  GameManager* gm = GameManager::instance();
  RaceSequenceManager* race = RaceSequenceManager::instance();
  // A scene load that finds no race sequence leaves the flag set for a later one. Clearing it
  // after use keeps further scene loads from throwing a running race back to LOAD.
  if (race && gm && gm->forceLoadState) {
    race->SetCurrent(RaceSequence::LOAD);
    gm->forceLoadState = false;
  }
  // Back in the garage the race is over: its leaderboard run goes, frames follow the clock.
  if (scene.name() == scene_names::kGarage) {
    RivalRuns::Clear();
    Time::SetFixedFrames(false);
  }
  if (scene.name() == scene_names::kLoading) {
    Loading* loading = Loading::instance();
    if (!loading || !gm) {
      Log::Error("The loading scene has no loading screen or there is no game manager");
      return;
    }
    loading->expectedOperationsCount = 1;
    loading->LoadScene(gm->raceTrackID);
  } else if (Contains(scene.name(), "Circuit") || Contains(scene.name(), "Coast")) {
    // Only scenes with "Circuit" or "Coast" in their name get here, so a track scene named
    // otherwise would have no handlers attached.
    if (!race) {
      Log::Error("The track scene " + scene.name() + " has no race sequence: back to the garage");
      if (gm) gm->LoadGarageSceneWithFader();
      return;
    }
    race->onChangetrackEvent.AddListener([this] { ChangeTrackManager(); });
    AttachSpawn(*race);
  }
}

void RaceLaunch::AttachSpawn(RaceSequenceManager& race) {
  // The earlier listener goes first, so attaching twice to the same sequence does not spawn two
  // sets of cars. The owner is tested because the earlier sequence may have gone with its scene.
  if (spawnOwner_ && spawnListener_) spawnOwner_->onSpawnEvent.RemoveListener(spawnListener_);
  spawnOwner_ = &race;
  spawnListener_ = race.onSpawnEvent.AddListener([this] { SpawnPlayerCar(); });
}

void RaceLaunch::ChangeTrackManager() {
  Selection s = Selected();
  RaceSequenceManager* race = RaceSequenceManager::instance();
  // The old track is destroyed at once, before its replacement is created, so the two managers
  // never exist side by side.
  if (RaceTrackManager* old = RaceTrackManager::instance()) DestroyImmediate(&old->gameObject());
  // Without a car definition the track is adapted to performance 0.
  if (s.challenge) {
    if (GameObject* track = InstantiateNamed(s.challenge->trackManager, {}, Quaternion::identity()))
      if (auto* manager = track->GetComponent<RaceTrackManager>()) manager->AdaptToCar(s.def ? s.def->performance : 0);
  }
  if (!race) return;
  // Runs once the new track is in place and before the sequence moves on.
  race->InitializeTimeGaps();
  race->GoToNext();
}

void RaceLaunch::InstantiateTachometer() {
  Selection s = Selected();
  UIDashboardDisplay* hud = UIDashboardDisplay::Find();
  Log::Info(std::string(s.car ? s.car->gameObject().name : "no car") + "  " + (s.def ? s.def->ID : "no definition") +
            "  " + (s.def ? s.def->tachometer : "no tachometer") + "  " + (hud ? hud->gameObject().name : "no HUD"));
  // A missing HUD or template costs only the rev counter; the spawn goes on.
  if (!s.def || !hud || !hud->TachometerParent) return;
  if (const Prefab* tacho = TemplateCatalog::Find(s.def->tachometer))
    Instantiate(*tacho, &hud->TachometerParent->transform());
  else
    Log::Error("No tachometer template named " + s.def->tachometer);
}

// The order matters: the player's car is placed first, the opponent's placement then moves it, and
// the ghost copies where it ended up. The early returns leave the spawn listener attached and the
// sequence where it was.
void RaceLaunch::SpawnPlayerCar() {
  Selection s = Selected();
  RaceSequenceManager* race = RaceSequenceManager::instance();
  RaceTrackManager* track = RaceTrackManager::instance();
  // `gm` needs no test of its own, since a selected challenge cannot exist without it.
  if (!s.challenge || !s.def || !track || !race) {
    Log::Error("Cannot spawn the race: no selected challenge, car or track model");
    return;
  }
  SceneManager& scenes = Engine::Current().scenes();
  if (Scene* scene = scenes.GetSceneByName(s.challenge->sceneName); scene && scene->isLoaded())
    scenes.SetActiveScene(scene);

  InstantiateTachometer();

  const TrackInterface* I = track->GetInterface(s.challenge->playerSpawnInterface);
  if (!I) {
    Log::Error("The track has no interface " + std::to_string(s.challenge->playerSpawnInterface));
    return;
  }
  // The extra 0.6 m starts the ray above the road. With interface and road both at height 10 the
  // car appears at 10.5, or at 10.6 if no ground is hit.
  GameObject* P = InstantiateNamed(s.def->drivePrefab, Drop(I->position() + Vector3{0, 0.6f, 0}), I->rotation());
  if (!P) return;
  playerCar = P;
  if (s.gm->CinematicCamera.valid()) Instantiate(s.gm->CinematicCamera, I->position(), Quaternion::identity());

  VehicleSettings& vs = VehicleSettings::Get();
  vs.SetActivePlayerVehicle(P->GetComponent<CarController>());
  vs.autoReverse = true;

  const bool playerIsAi = DebugOptions::Current().playerIsAi;
  MakePlayerDriven(*P);
  // In this debug mode the computer drives the player's car, so it is moved from the interface's
  // centre onto lane 0 and marked as externally controlled.
  if (playerIsAi) {
    if (const RaceLineNode* lane0 = I->GetRaceLineNode(0))
      P->transform().SetPosition(Drop(lane0->position() + Vector3{0, 0.5f, 0}));
    vs.SetActivePlayerVehicle(P->GetComponent<CarController>());
    if (vs.activePlayerCamera) vs.activePlayerCamera->target = P;
    SetControl(*P, false, true);
  } else {
    SetControl(*P, false, false);
  }

  // Cleared first, so a race without an opponent (interface -1) does not keep the previous one.
  opponentCar.reset();
  if (s.challenge->aiSpawnInterface != -1) {
    const TrackInterface* J = track->GetInterface(s.challenge->aiSpawnInterface);
    if (J && J->raceLineNodeCount() > 0) {
      // Takes the first lane whose `reverse` differs from directWay, or the last lane if there is
      // none. With reverse flags true, true, false, false, a direct race gets lane 2 and a reverse
      // one lane 0.
      int k = J->raceLineNodeCount() - 1;
      for (int i = 0; i < J->raceLineNodeCount(); ++i)
        if (J->GetRaceLineNode(i)->reverse() != s.challenge->directWay) {
          k = i;
          break;
        }
      const Vector3 lane = J->GetRaceLineNode(k)->position();
      // When both cars share an interface, the player is shifted by the opponent's lane offset in
      // the opposite direction: a lane 3 m right of the centre puts the player 3 m left of it.
      if (s.challenge->aiSpawnInterface == s.challenge->playerSpawnInterface)
        P->transform().SetPosition(P->transform().position() - (lane - J->position()));
      GameObject* O = InstantiateNamed(s.def->drivePrefab, Drop(lane + Vector3{0, 0.5f, 0}), J->rotation());
      // Moves the player 5 m back from the start. The 5 m of height only lifts the ray's origin,
      // and Drop brings the car down again. This happens even when the opponent could not be
      // created.
      Vector3 back = P->transform().position() - P->transform().forward() * 5 + Vector3{0, 5, 0};
      P->transform().SetPosition(Drop(back));
      if (O) {
        opponentCar = O;
        // Lanes are placed with the interface's rotation, so a car going the other way is turned
        // round.
        if (!s.challenge->directWay) O->transform().Rotate(Vector3{0, 180, 0}, Space::World);
        MakeComputerDriven(*O, !s.challenge->directWay, s.challenge->directWay ? k : 0);
        if (CarCusto* custo = O->GetComponentInChildren<CarCusto>(true)) {
          Log::Info("Opponent car set");
          custo->pilotType = PilotType::opponent;
        }
        SetControl(*O, false, true);
      }
    } else {
      Log::Error("The track has no interface " + std::to_string(s.challenge->aiSpawnInterface) + " with lanes");
    }
  }

  ghostCar.reset();
  const bool timeAttack = s.challenge->type == ChallengeType::TIME_ATTACK;
  // A stored rival run brings a ghost into any type of challenge, but only a time attack records
  // the player's run and reports gaps.
  if (timeAttack || RivalRuns::For(s.challenge->name)) {
    if (timeAttack) P->AddComponent<GhostRecorder>();
    // Ghosts left from an earlier run are removed before the new one is created, or an in-place
    // reload would show both.
    for (GameObject* old : GameObject::FindGameObjectsWithTag("Ghost")) DestroyImmediate(old);
    // Uses the player's current position, so this must stay after the opponent block, which may
    // have moved the car.
    ghostCar = InstantiateNamed(s.def->ghostPrefab, P->transform().position(), P->transform().rotation());
    if (GhostPlayer* ghost = ghostCar ? ghostCar->GetComponent<GhostPlayer>() : nullptr)
      ghost->reportsGaps = timeAttack;
  }

  Log::Info("Car spawned " + P->name);
  // Each attachment serves one spawn: another spawn event does nothing until AttachSpawn is called
  // again.
  if (spawnOwner_ && spawnListener_) spawnOwner_->onSpawnEvent.RemoveListener(spawnListener_);
  spawnListener_ = 0;
  // Comes last, so whatever the next stage starts finds the cars in place.
  race->GoToNext();
}

GameObject* RaceLaunch::SpawnSpeedTrap(Vector3 position, Quaternion rotation) {
  Selection s = Selected();
  if (!s.gm) return nullptr;
  const bool circuit = s.challenge && Contains(s.challenge->sceneName, "Circuit");
  const Prefab& prefab = circuit ? s.gm->speedTrapCircuit : s.gm->speedTrapRoad;
  if (!prefab.valid()) return nullptr;
  GameObject* trap = Instantiate(prefab, position, rotation);
  // Moves the trap 7 m to its own right, so the offset follows the given rotation and `position`
  // can lie on the driving line.
  if (trap) trap->transform().SetPosition(trap->transform().position() + trap->transform().right() * 7);
  return trap;
}

}  // namespace kestrova
