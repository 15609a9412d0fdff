#pragma once
// Turns the selected car and challenge into a running race: loads the loading screen and the
// track scene under it, swaps in the challenge's track variant fitted to the car at
// CHANGETRACK, and at SPAWN places the player's car, the opponent or the ghost, the rev
// counter and the intro camera. It sits on the game manager's object and lives as long.

#include <string>

#include "platform/objects.h"
#include "platform/scenes.h"

namespace kestrova {

class RaceSequenceManager;
class GameObject;

class RaceLaunch : public Component, public Singleton<RaceLaunch> {
 public:
  void StartLoadRace(const std::string& raceID);
  void OnSceneLoaded(Scene& scene, LoadSceneMode loadMode);
  void ChangeTrackManager();
  void SpawnPlayerCar();
  void InstantiateTachometer();
  GameObject* SpawnSpeedTrap(Vector3 position, Quaternion rotation);
  // Attaches SpawnPlayerCar to the sequence's spawn event (again, for an in-place reload).
  void AttachSpawn(RaceSequenceManager& race);

  // The ground under `from` plus 0.5 m; `from` itself when no ground is hit.
  static Vector3 Drop(Vector3 from);

  // Raised as a race (or its reload) starts loading, before anything of it exists.
  Event<> onStartLoadEvent;

  // The cars of the running race, for the programs and tests that follow them.
  Ref<GameObject> playerCar;
  Ref<GameObject> opponentCar;
  Ref<GameObject> ghostCar;

  void Awake() override;
  void OnDestroy() override;

 private:
  Subscription sceneLoaded_;
  ListenerId spawnListener_ = 0;
  Ref<RaceSequenceManager> spawnOwner_;
};

}  // namespace kestrova
