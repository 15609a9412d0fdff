#pragma once
// The traffic of a challenge: a small pool of cars made at each race spawn, placed one at a
// time on a lane ahead of the player, out of the player camera's sight and within the despawn
// distance, with or (by `ratioReverse`) against the track's direction, and driven by the
// vehicle simulation's waypoint driver along the track model's waypoint lists. It sits on the
// track model's object; the race sequence switches it on at the countdown when the challenge
// has traffic.

#include <vector>

#include "platform/objects.h"

namespace kestrova {

class CarController;
class IWaypointSource;
class RaceTrackManager;

class TrafficManager : public Component {
 public:
  int targetTrafficNumbers = 3;
  std::vector<Ref<GameObject>> carPool;
  int spawnCounter = 0;
  std::vector<Prefab> carPrefab;        // none given: the game's everyday traffic cars
  float spawnDistance = 100;            // m
  float despawnDistance = 100;          // m
  float minTimeBetweenSpawns = 5;       // s
  float randomSpawnVariance = 5;        // s
  float minDistanceBetweenSpawns = 30;  // m
  float ratioReverse = 0;               // 0 … 1
  Ref<CarController> playerCarRef;
  float poolCreationTimer = 0;  // s
  float spawnTimer = 0;         // s
  float nextSpawnRandom = 0;    // s
  int currentCarInterface = 0;

  void CreateCarPool();
  void AddCarInPool();
  GameObject* SpawnTrafficCar();
  void SpawnNewTraffic();
  void InitiateTrafficCar(Vector3 position, Quaternion rotation, bool reverse, int interfId);
  bool isCloseToOtherCars(Vector3 position) const;

  bool poolExists() const { return poolExists_; }
  int activeCarCount() const;

  // Installs the race sequence's lookup of the traffic manager on a track model's object; the
  // lookup adds a manager there when the object has none.
  static void InstallLookup();

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

 private:
  RaceTrackManager* Track() const;
  // The track model's waypoint lists, made once from its WaypointsContainer.
  void TakeWaypoints();

  bool poolExists_ = false;
  bool poolFullSaid_ = false;  // the full pool was logged; again once a car has been placed
  std::shared_ptr<const IWaypointSource> forward_, reverse_;
  Subscription spawn_;
};

}  // namespace kestrova
