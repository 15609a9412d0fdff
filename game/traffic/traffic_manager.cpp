/*
 * Fills a pool of deactivated traffic cars after a race's spawn step and, while the race is being
 * driven, puts one of them on the road from time to time. FixedUpdate drives both jobs through two
 * timers. Placing a car runs from SpawnNewTraffic, which picks a section and lane, to
 * InitiateTrafficCar, which takes an inactive car and sets its pose, route and speed before
 * activating it. A car's active flag is the pool's whole bookkeeping: inactive means free to use.
 * CreateCarPool has to run first, since without a pool no car is found.
 */
#include "game/traffic/traffic_manager.h"

#include <algorithm>
#include <cmath>

#include "game/race/race_sequence_manager.h"
#include "game/track/race_track_manager.h"
#include "game/track/waypoints_container.h"
#include "game/traffic/traffic_car.h"
#include "game/traffic/traffic_car_template.h"
#include "game/traffic/traffic_waypoints.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/scheduling.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {

// Traffic keeps well under the lane speeds the race cars follow.
float TrafficSpeed(float laneSpeed) { return std::clamp(laneSpeed * 0.6f, 40.0f, 90.0f); }

// Whether a car standing at `point` would be seen from the player's camera: in its field of
// view, within its range and with nothing (a cliff, a tunnel wall) in between.
bool InPlayerView(Vector3 point) {
  Camera* camera = Camera::main();
  if (!camera || !camera->isActiveAndEnabled()) return false;
  const Transform& eye = camera->transform();
  // Aims one metre above the point, about the middle of a car rather than the road surface.
  const Vector3 to = point + Vector3::up() - eye.position();
  const float distance = to.magnitude();
  // The lower bound also keeps the division by distance below away from zero.
  if (distance > camera->farClipPlane || distance < 0.01f) return false;
  const Vector3 local = eye.InverseTransformDirection(to);
  if (local.z <= 0) return false;
  constexpr float kMargin = 5;  // degrees: a car half in the picture is in view
  const float halfHeight = camera->fieldOfView * 0.5f;
  // fieldOfView is treated as the vertical angle, so the horizontal half angle goes through the
  // tangent: 60 degrees at aspect 16:9 gives atan(0.577 * 1.778), about 45.7 degrees, and 50.7
  // with the margin.
  const float halfWidth = std::atan(std::tan(halfHeight * Mathf::Deg2Rad) * camera->aspect()) * Mathf::Rad2Deg;
  if (std::atan2(std::fabs(local.x), local.z) * Mathf::Rad2Deg > halfWidth + kMargin) return false;
  if (std::atan2(std::fabs(local.y), local.z) * Mathf::Rad2Deg > halfHeight + kMargin) return false;
  // Cars are left out of the mask, so another car in between does not count as cover.
  const std::uint32_t scenery = LayerMask::DefaultRaycastLayers() & ~LayerMask::GetMask({"Car", "Car Trigger"});
  RaycastHit hit;
  // The ray stops a metre short of the target, so that what lies right at the point does not count
  // as hiding it.
  return !Physics::Raycast(eye.position(), to / distance, hit, distance - 1, scenery);
}

}  // namespace

void TrafficManager::InstallLookup() {
  RaceSequenceManager::trafficManagerOf = [](GameObject& track) -> Component* {
    // A manager already on the object keeps its own distances; the value below is set just on one
    // added here.
    if (auto* traffic = track.GetComponent<TrafficManager>()) return traffic;
    auto* traffic = track.AddComponent<TrafficManager>();
    // The game's values: a car placed just beyond the spawn distance must not already be
    // beyond the despawn distance, or it would go back to the pool at once.
    traffic->despawnDistance = 250;
    return traffic;
  };
}

void TrafficManager::Awake() {
  if (carPrefab.empty()) carPrefab = DefaultTrafficCarTemplates();
}

void TrafficManager::Start() {
  // Starts the timer full, so the first car is tried at the first step of DRIVE instead of after a
  // whole interval.
  spawnTimer = minTimeBetweenSpawns;
  RaceSequenceManager* race = RaceSequenceManager::instance();
  if (!race) return;
  spawn_ = race->onSpawnEvent.Subscribe([this] { CreateCarPool(); });
  // A manager that arrives after this race's spawn (the race swaps the track model in at that
  // step) builds the race's pool itself.
  if (race->current() >= RaceSequence::SPAWN && race->current() < RaceSequence::RESULTS && !poolExists_)
    CreateCarPool();
}

// Prefers the track on the manager's own object to the global instance, and may return null.
RaceTrackManager* TrafficManager::Track() const {
  if (auto* own = GetComponent<RaceTrackManager>()) return own;
  return RaceTrackManager::instance();
}

// Makes no cars itself: it resets the counters, and FixedUpdate then adds the cars one by one, the
// first after 0.2 s.
void TrafficManager::CreateCarPool() {
  spawnCounter = 0;
  poolCreationTimer = 0.2f;
  carPool.clear();
  poolExists_ = true;
}

GameObject* TrafficManager::SpawnTrafficCar() {
  if (carPrefab.empty()) return nullptr;
  const Prefab& prefab = carPrefab[static_cast<std::size_t>(Random::Range(0, static_cast<int>(carPrefab.size())))];
  RaceTrackManager* track = Track();
  const TrackInterface* first = track ? track->GetInterface(0) : nullptr;
  // A provisional place at the track's first section, or at the origin without a track;
  // InitiateTrafficCar sets the real one.
  const Vector3 at = (first ? first->position() : Vector3::zero()) + Vector3{0, 0.2f, 0};
  return Instantiate(prefab, at, Quaternion::identity());
}

void TrafficManager::AddCarInPool() {
  GameObject* car = SpawnTrafficCar();
  if (!car) return;
  car->SetActive(false);
  // Numbered by the pool size before the car is added, so the first is "Traffic car 0".
  car->name = "Traffic car " + std::to_string(carPool.size());
  if (auto* traffic = car->GetComponent<TrafficCar>()) traffic->disableDistance = despawnDistance;
  carPool.emplace_back(car);
}

int TrafficManager::activeCarCount() const {
  return static_cast<int>(
      std::count_if(carPool.begin(), carPool.end(), [](const Ref<GameObject>& c) { return c && c->activeSelf(); }));
}

void TrafficManager::FixedUpdate() {
  const float step = Time::deltaTime();
  if (poolExists_ && spawnCounter < targetTrafficNumbers) {
    if (poolCreationTimer > 0) {
      poolCreationTimer -= step;
    } else {
      // Spreads the instantiation over several steps. With steps of 0.02 s the timer goes 0.03,
      // 0.01, -0.01, and the fourth step adds the next car.
      poolCreationTimer = 0.05f;
      AddCarInPool();
      // Counts attempts, not cars, so a failed spawn does not keep the loop going.
      ++spawnCounter;
    }
  }
  if (!playerCarRef) playerCarRef = VehicleSettings::Get().activePlayerVehicle;
  CarController* player = playerCarRef.get();
  if (!player) return;
  RaceSequenceManager* race = RaceSequenceManager::instance();
  if (race && race->current() == RaceSequence::DRIVE) {
    spawnTimer += step;
    // With the default values the wait is 5 s plus a random part of up to 5 s; a drawn 3 gives 8
    // s.
    if (spawnTimer >= minTimeBetweenSpawns + nextSpawnRandom) {
      // Reset before the attempt, so one that finds no place also waits a full interval.
      spawnTimer = 0;
      nextSpawnRandom = Random::Range(0.0f, randomSpawnVariance);
      SpawnNewTraffic();
    }
  }
  if (RaceTrackManager* track = Track()) {
    const int section = track->GetInterface(player->transform().position(), currentCarInterface);
    // When the player is over no section, the last known one stays as the start of the search.
    if (section != RaceTrackChain::kNoInterface) currentCarInterface = section;
  }
}

// Compares straight-line distances; a car exactly at the minimum distance does not block the
// place.
bool TrafficManager::isCloseToOtherCars(Vector3 position) const {
  for (const Ref<GameObject>& car : carPool)
    if (car && Vector3::Distance(car->transform().position(), position) < minDistanceBetweenSpawns) {
      Log::Info("too close");
      return true;
    }
  return false;
}

// Walks the sections in track order from the player's own and uses the first one that lies between
// the two distances, is out of view and is clear of other cars. Places at most one car per call.
void TrafficManager::SpawnNewTraffic() {
  RaceTrackManager* track = Track();
  CarController* player = playerCarRef.get();
  if (!track || !player) return;
  const bool reverse = Random::value() <= ratioReverse;
  const int count = track->GetInterfaceCount();
  const Vector3 playerPos = player->transform().position();
  for (int i = 0; i < count; ++i) {
    int k = currentCarInterface + i;
    // Wraps past the end of the track: with 10 sections, the player in 8 and i = 3, 11 becomes 1.
    // One subtraction is enough while the current section is below count.
    if (k >= count) k -= count;
    const TrackInterface* ti = track->GetInterface(k);
    if (!ti || Vector3::Distance(ti->position(), playerPos) <= spawnDistance) continue;
    // A car must not appear before the player's eyes, nor so far that it goes back at once.
    if (InPlayerView(ti->position()) || Vector3::Distance(ti->position(), playerPos) >= despawnDistance) continue;
    if (isCloseToOtherCars(ti->position())) continue;
    for (int lane = 0; lane < ti->raceLineNodeCount(); ++lane) {
      const RaceLineNode* node = ti->GetRaceLineNode(lane);
      if (node->reverse() != reverse) continue;
      InitiateTrafficCar(node->position(), ti->rotation(), reverse, k);
      break;
    }
    // The search ends at this section even when it has no lane in the drawn direction; the next
    // try comes with the timer.
    return;
  }
}

void TrafficManager::TakeWaypoints() {
  // forward_ marks the lists as taken. It stays null when no container is found, so the next
  // placement looks again.
  if (forward_) return;
  auto* container = GetComponent<WaypointsContainer>();
  if (!container) container = GameObject::FindObjectOfType<WaypointsContainer>();
  RaceTrackManager* track = Track();
  const TrackInterface* first = track ? track->GetInterface(0) : nullptr;
  // A track 12 m wide with 3 lanes gives 4 m; without a track or lanes the width is 0.
  const float laneWidth = first && first->raceLineNodeCount() > 0 ? first->width() / first->raceLineNodeCount() : 0;
  if (!container) {
    Log::Error("Traffic: the track model has no waypoint lists");
    return;
  }
  forward_ = std::make_shared<TrafficWaypoints>(container->waypoints, laneWidth);
  reverse_ = std::make_shared<TrafficWaypoints>(container->waypointsRev, laneWidth);
}

// Sets everything on the car while it is still inactive. `interfId` is the index of the section
// that the position and rotation were taken from.
void TrafficManager::InitiateTrafficCar(Vector3 position, Quaternion rotation, bool reverse, int interfId) {
  GameObject* car = nullptr;
  if (poolExists_)
    for (const Ref<GameObject>& c : carPool)
      if (c && !c->activeSelf()) {
        car = c.get();
        break;
      }
  if (!car) {
    // Every pooled car is on the road: the traffic is as dense as it gets, which is no fault.
    if (!poolFullSaid_) Log::Info("No car available in object pool");
    // Keeps the message to one per stretch of full pool; the next successful pick clears it.
    poolFullSaid_ = true;
    return;
  }
  poolFullSaid_ = false;
  TakeWaypoints();
  auto* driver = car->GetComponent<WaypointDriver>();
  if (!driver) driver = car->AddComponent<WaypointDriver>();
  RaycastHit hit;
  // Starts a metre above the lane node, so that a node lying in the road surface still finds it.
  if (Physics::Raycast(position + Vector3::up(), Vector3::down(), hit, 500))
    car->transform().SetPosition(hit.point);
  else
    Log::Info("Trying to place car out of road");
  car->transform().SetRotation(rotation);
  driver->waypoints = forward_;
  driver->waypointsReverse = reverse_;
  driver->isReverse = reverse;
  driver->currentWaypoint = interfId + 1;
  RaceTrackManager* track = Track();
  if (const TrackInterface* ti = track ? track->GetInterface(interfId) : nullptr) {
    for (int lane = 0; lane < ti->raceLineNodeCount(); ++lane)
      if (ti->GetRaceLineNode(lane)->reverse() == reverse) {
        // Takes the first lane of the wanted direction, the same choice as in SpawnNewTraffic. A
        // lane speed of 100 gives 60, while 50 gives 30, which is raised to 40.
        driver->targetSpeed = TrafficSpeed(ti->GetRaceLineNode(lane)->speed());
        break;
      }
  }
  if (reverse) {
    car->transform().Rotate(Vector3{0, 180, 0}, Space::World);
    // The reverse list counts from the other end: with 10 sections and section 3, this gives 6,
    // where the forward list uses 4.
    driver->currentWaypoint = (track ? track->GetInterfaceCount() : 0) - 1 - interfId;
  }
  // Done after the half turn, so that backwards is meant in the car's own direction of travel.
  car->transform().SetPosition(car->transform().position() - car->transform().forward());
  // A car taken from the pool starts standing, whatever it was doing when it left the road.
  if (auto* body = car->GetComponent<Rigidbody>()) {
    body->SetVelocity(Vector3::zero());
    body->SetAngularVelocity(Vector3::zero());
  }
  // Comes last, so the car wakes with its new place, route and speed; from here on the pool search
  // passes over it.
  car->SetActive(true);
}

}  // namespace kestrova
