/*
 * Keeps the player's car on a pair of neighbouring track interfaces, the one ahead and the one
 * behind, and derives laps, the finish, the driving mode and resets from that pair. Awake
 * subscribes to collisions and reset requests and builds the sensors; Start finds the first pair.
 * FixedUpdate then depends on its order: Track moves the pair, UpdateNavigationMode judges heading
 * and speed against it, and the stuck watch uses both to decide on a reset. Collisions and brake
 * zones arrive as callbacks and leave their results in members.
 */
#include "game/driving/player_car_controller.h"

#include "game/ai/car_triggers.h"
#include "game/ai/heading.h"
#include "game/ai/race_context.h"
#include "game/ai/road_recovery.h"
#include "game/core/challenge_definition.h"
#include "game/core/player_data.h"
#include "game/driving/player_front_trigger.h"
#include "game/driving/race_hud_texts.h"
#include "game/race/race_sequence_manager.h"
#include "game/track/brake_zone.h"
#include "game/track/chain_index.h"
#include "game/track/lane_match.h"
#include "game/track/race_track_manager.h"
#include "platform/log.h"
#include "platform/scheduling.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {

// A null challenge matches no type, so callers can pass the current challenge unchecked.
bool IsType(const ChallengeDefinition* c, ChallengeType type) { return c && c->type == type; }

}  // namespace

void PlayerCarController::Awake() {
  AbstractCarController::Awake();
  _trackManager = RaceTrackManager::instance();
  rigidBody = GetComponent<Rigidbody>();
  carCollider = gameObject().GetComponentInChildren<BoxCollider>();
  const ChallengeDefinition* challenge = race_context::Challenge();
  if (IsType(challenge, ChallengeType::TOP_SPEED) && _trackManager) {
    // The plane belongs to the interface one before the challenge's number: an end of 40 measures
    // to interface 39.
    if (const TrackInterface* end = _trackManager->GetInterface(challenge->endChallengeInterface - 1)) {
      endPlane = Plane(end->look(), end->position());
      Log::Info("End plane: normal " + ToString(endPlane.normal) + ", distance " + std::to_string(endPlane.distance));
    }
  }
  // Both subscriptions capture `this`, so OnDestroy has to drop them before the component goes
  // away.
  collisionSubscription_ = VehicleSettings::Get().onPlayerCollision.Subscribe(
      [this](CarController& vehicle, const Collision& collision) { PlayerCollision(vehicle, collision); });
  if (RaceSequenceManager* race = race_context::Session())
    resetRequest_ = race->onPlayerResetRequest.Subscribe([this] { RequestReset(); });
  damageTaken = 0;
  autoGas = false;
  if (PlayerData* profile = PlayerData::instance()) {
    assistBrakeStrength = profile->GetFloat("BrakeAssist", 0);
    assistSteerStrength = profile->GetFloat("SteerAssist", 0);
  }
  // Without a track, a vehicle or a body the car gets no sensors, but the subscriptions and assist
  // settings above are already in place.
  if (!_trackManager || !carController || !rigidBody) return;
  GameObject* front = BuildTriggerObject(gameObject(), "Front Trigger", kCarTriggerLayer, true, kBareBox,
                                         _frontTriggerCenter, _frontTriggerSize, ThreatRegion::Front);
  front->AddComponent<PlayerFrontTrigger>()->ColliderRegion = ThreatRegion::Front;
  BuildTriggerObject(gameObject(), "Sphere Trigger", kCarTriggerLayer, true, "CarSphereTrigger", Vector3::zero(),
                     {200, 200, 200}, ThreatRegion::Sphere);
}

void PlayerCarController::OnDestroy() {
  collisionSubscription_.Unsubscribe();
  resetRequest_.Unsubscribe();
}

void PlayerCarController::Start() {
  RaceTrackManager* track = _trackManager.get();
  if (!track) return;
  _currentInterfaceNum = track->GetInterface(transform().position());
  lapCount = 0;
  // Half way round, rounded down: 101 interfaces give 50. A lap counts only if this interface
  // became the target since the last counted lap.
  checkpointInterface = track->GetInterfaceCount() / 2;
  passedCheckpointThisLap = false;
  // A car that starts outside the track keeps -1 as its previous interface, and the interface
  // check in FixedUpdate has to stop such a car before Track dereferences the pair.
  if (_currentInterfaceNum == RaceTrackChain::kNoInterface) {
    Log::Error("Starting Sector Error! Player Controlled Car not contained in valid section of track \n");
  } else {
    _previousInterfaceNum = WrapIndex(_currentInterfaceNum - 1, track->GetInterfaceCount());
    _forwardVector2D = heading::HorizontalDirection(transform().forward());
    _currentTargetLook2D = heading::HorizontalDirection(track->GetInterface(_currentInterfaceNum)->look());
  }
  NavMode = RaceDriverNavigationMode::LineFollowing;
}

void PlayerCarController::FixedUpdate() {
  CarController* car = carController.get();
  RaceSequenceManager* race = race_context::Session();
  VehicleSettings& settings = VehicleSettings::Get();
  // Holds the car on the results and until the countdown reaches its last second. The early return
  // also skips tracking, so laps and the stuck timer stand still meanwhile.
  if (race && car &&
      (race->current() == RaceSequence::RESULTS ||
       (race->current() == RaceSequence::COUNTDOWN && race->countdownTimer > 1.0f))) {
    settings.autoReverse = false;
    car->brakeInput = 1;
    car->steerInput = 0;
    return;
  }
  settings.autoReverse = true;
  RaceTrackManager* track = _trackManager.get();
  if (!track || !track->GetInterface(_currentInterfaceNum) || !track->GetInterface(_previousInterfaceNum)) return;
  const ChallengeDefinition* challenge = race_context::Challenge();
  if (IsType(challenge, ChallengeType::TOP_SPEED)) ShowDistanceLeft();
  Track();
  UpdateNavigationMode(car ? car->speed() : 0.0f);
  // Cleared only after UpdateNavigationMode has read it: a front threat has to be registered again
  // before the next step to keep counting.
  _colliderEmpty = true;
  if (car && race && race->current() == RaceSequence::DRIVE && !car->externalController) {
    const float dt = Time::fixedDeltaTime();
    // Testing for a positive rest first makes the layer change back happen once, on the step that
    // uses up the time. Running this before the resets below gives a new grace its full length.
    if (graceLeft_ > 0 && (graceLeft_ -= dt) <= 0) SetGrace(false);
    WatchForStuck(*car, dt);
    if (resetRequested_) PutBackOnRoad("the player asked");
  }
  // A request that reaches this point outside the drive is dropped, so it cannot move the car
  // later when the drive begins.
  resetRequested_ = false;
  if (car && inBrakeZone && IsType(challenge, ChallengeType::TEST_DRIVE))
    ApplyBrakeZoneLimit(car->speed(), maximumSpeedInBrakeZone, car->gearChanging(), car->throttleInput,
                        car->brakeInput);
}

void PlayerCarController::WatchForStuck(CarController& car, float dt) {
  // An up vector below 0.3 means a tilt of more than about 72 degrees, so a car lying on its side
  // counts as well.
  const bool onItsRoof = transform().up().y < 0.3f;
  const bool offRoad =
      OffRoad(*_trackManager, _currentInterfaceNum, _previousInterfaceNum, transform(), kOffRoadMargin);
  // Crawling with the throttle held: wedged against a wall or another car. A car the player
  // holds still on purpose is left alone.
  const bool wedged =
      NavMode == RaceDriverNavigationMode::Recovery && car.throttleInput > 0.1f && car.speed() < kWedgedSpeed;
  // The three reasons share one timer: 2.5 s on the roof followed directly by 1.5 s off the road
  // reaches the default 4 s. A single step with none of them starts it again from zero.
  stuckTime_ = onItsRoof || offRoad || wedged ? stuckTime_ + dt : 0.0f;
  if (stuckTime_ >= stuckResetTime) PutBackOnRoad(onItsRoof ? "on its roof" : offRoad ? "off the road" : "stuck");
}

// Dereferences the track and both interfaces unchecked, so call it only behind FixedUpdate's
// check, as both present callers do.
void PlayerCarController::PutBackOnRoad(const char* why) {
  RaceTrackManager& track = *_trackManager;
  const int lane = Mathf::Max(_currRLN, 0);
  PlaceBetweenInterfaces(transform(), *track.GetInterface(_previousInterfaceNum),
                         *track.GetInterface(_currentInterfaceNum), lane);
  // Without this the car would carry the speed and spin of its crash into the new place.
  if (Rigidbody* body = rigidBody.get()) {
    body->SetVelocity(Vector3::zero());
    body->SetAngularVelocity(Vector3::zero());
  }
  _forwardVector2D = heading::HorizontalDirection(transform().forward());
  // Leaving recovery also ends the wedged condition, so a car still crawling must first fall back
  // into recovery before the stuck timer runs for that reason again.
  NavMode = RaceDriverNavigationMode::LineFollowing;
  stuckTime_ = 0;
  graceLeft_ = resetGraceTime;
  SetGrace(true);
  ++resetCount_;
  Log::Info(std::string("Player car put back on the road (") + why + ") at interface " +
            std::to_string(_currentInterfaceNum) + ", lane " + std::to_string(lane));
}

void PlayerCarController::SetGrace(bool on) {
  const int cars = LayerMask::NameToLayer("Car");
  const int grace = GraceLayer();
  // If a layer is missing the reset still stands, only without passing through other cars.
  if (cars < 0 || grace < 0) return;
  // The car's own body and wheels change layer; its sensors keep theirs.
  for (Collider* c : gameObject().GetComponentsInChildren<Collider>(true)) {
    GameObject& owner = c->gameObject();
    // Only objects on the expected layer are switched. An object with two colliders is therefore
    // changed once, and repeating the call does no harm.
    if (owner.layer == (on ? cars : grace)) owner.layer = on ? grace : cars;
  }
  // The loop reaches only objects that have a collider; the root may have none. If the loop
  // already switched it, this test fails and leaves it alone.
  if (gameObject().layer == (on ? cars : grace)) gameObject().layer = on ? grace : cars;
}

int PlayerCarController::GraceLayer() {
  static constexpr int kGraceLayer = 12;
  static const char* kName = "Car Reset Grace";
  if (LayerMask::NameToLayer(kName) < 0 && !LayerMask::SetLayerName(kGraceLayer, kName)) return -1;
  // Looked up again because the name may already belong to a layer with another number than the
  // one above.
  const int grace = LayerMask::NameToLayer(kName);
  // Passes through cars, and the car sensors (which watch cars only) do not see it.
  CollisionMatrix::IgnoreLayerCollision(grace, LayerMask::NameToLayer("Car"));
  CollisionMatrix::IgnoreLayerCollision(grace, LayerMask::NameToLayer(kCarTriggerLayer));
  return grace;
}

void PlayerCarController::ShowDistanceLeft() {
  // The distance is measured straight to the plane, not along the road; its absolute value hides
  // which side the car is on.
  race_hud::ShowDistanceLeft(Mathf::Abs(endPlane.GetDistanceToPoint(transform().position())));
}

// Moves the pair by at most one interface per step, forwards or back. With 11 behind and 12 ahead,
// crossing 12 gives 12 and 13; rolling back behind 12 restores 11 and 12.
void PlayerCarController::Track() {
  RaceTrackManager& track = *_trackManager;
  const int n = track.GetInterfaceCount();
  const Vector3 position = transform().position();
  if (heading::NonFinite(position)) return;
  RaceSequenceManager* race = race_context::Session();
  const ChallengeDefinition* challenge = race_context::Challenge();
  const bool driving = race && race->current() == RaceSequence::DRIVE;
  Resync(position);
  // Fetched after Resync, which may have replaced both indices.
  const TrackInterface* target = track.GetInterface(_currentInterfaceNum);
  const TrackInterface* previous = track.GetInterface(_previousInterfaceNum);

  if (heading::InFront(heading::HorizontalDirection(target->look()), target->position(), position)) {
    _previousInterfaceNum = _currentInterfaceNum;
    _currentInterfaceNum = WrapIndex(_currentInterfaceNum + 1, n);
    _currentTargetLook2D = heading::HorizontalDirection(track.GetInterface(_currentInterfaceNum)->look());
    const int spawn = challenge ? challenge->playerSpawnInterface : 0;
    if (_currentInterfaceNum == checkpointInterface) passedCheckpointThisLap = true;
    // Needing the checkpoint stops a car from gaining laps by reversing over the line and crossing
    // it again: the first crossing clears the flag. Backing up does not take a counted lap away.
    if (_currentInterfaceNum == spawn && passedCheckpointThisLap) {
      passedCheckpointThisLap = false;
      ++lapCount;
    }
    // Judged after the lap count, so the crossing that completes the last lap can end the drive in
    // the same step. The verdict is stored before the race moves on to its next state.
    if (challenge && driving && FinishReached(*challenge, _currentInterfaceNum, lapCount)) {
      autoGas = false;
      race->playerVictory = DetermineVictory();
      race->GoToNext();
    }
    // The state may have moved on to the results just above: only a drive still going reports.
    const bool gapsCount = !IsType(challenge, ChallengeType::DELIVERY) && !IsType(challenge, ChallengeType::TOP_SPEED);
    if (gapsCount && race && race->current() == RaceSequence::DRIVE)
      race->PassInterface(true, _currentInterfaceNum, lapCount);
  } else if (!heading::InFront(heading::HorizontalDirection(previous->look()), previous->position(), position)) {
    _currentInterfaceNum = _previousInterfaceNum;
    _previousInterfaceNum = WrapIndex(_currentInterfaceNum - 1, n);
    if (race) race->UnregisterInterface(true, _currentInterfaceNum);
    _currentTargetLook2D = heading::HorizontalDirection(track.GetInterface(_currentInterfaceNum)->look());
  }
  const int lane = track.GetClosestRaceLine(_currentInterfaceNum, position, false);
  // When no lane is found the last known one stays, and a reset uses it.
  if (lane != RaceTrackChain::kNoInterface) _currRLN = lane;
}

void PlayerCarController::Resync(Vector3 position) {
  RaceTrackManager& track = *_trackManager;
  const TrackInterface& target = *track.GetInterface(_currentInterfaceNum);
  const TrackInterface& previous = *track.GetInterface(_previousInterfaceNum);
  // Far from its section (moved by a reload or thrown off by a crash) the walk from interface
  // to interface cannot follow: find the car's section again when it is on the track.
  const float reach = Vector3::Distance(previous.position(), target.position()) + target.width() + kResyncMargin;
  if (Vector3::Distance(position, target.position()) <= reach ||
      Vector3::Distance(position, previous.position()) <= reach)
    return;
  const int found = track.GetInterface(position, _currentInterfaceNum);
  // Off the track the old pair is kept and the search repeats on the next step. A successful
  // search changes neither the laps nor the checkpoint flag.
  if (found == RaceTrackChain::kNoInterface) return;
  Log::Warning("Player car left its section of the track; tracking again from interface " + std::to_string(found));
  _currentInterfaceNum = found;
  _previousInterfaceNum = WrapIndex(found - 1, track.GetInterfaceCount());
  _currentTargetLook2D = heading::HorizontalDirection(track.GetInterface(found)->look());
}

// Needs the target direction Track has just updated. The angle judges where the nose points, the
// dot product where the car actually moves, so sliding backwards while facing forwards is noticed
// too.
void PlayerCarController::UpdateNavigationMode(float speed) {
  RaceTrackManager& track = *_trackManager;
  _forwardVector2D = heading::HorizontalDirection(transform().forward());
  _velocityVector2D = heading::Horizontal(rigidBody ? rigidBody->velocity() : Vector3::zero());
  const float angle = Vector3::Angle(_forwardVector2D, _currentTargetLook2D);
  const float dot = Vector3::Dot(_velocityVector2D.normalized(), _currentTargetLook2D);
  // A third of the slower of the two interfaces' lane speeds: 90 and 120 give 30.
  const float crawlSpeed = Mathf::Min(MatchingLaneSpeed(*track.GetInterface(_currentInterfaceNum), 0, 0),
                                      MatchingLaneSpeed(*track.GetInterface(_previousInterfaceNum), 0, 0)) /
                           3.0f;
  // A car at rest has no direction of travel: only a moving car can be going backwards.
  const bool backwards = _velocityVector2D.magnitude() > kRestingSpeed && dot <= 0.0f;
  if (NavMode == RaceDriverNavigationMode::LineFollowing) {
    if (angle > 55.0f) {
      Log::Warning("WRONG WAY !");
      // Slowness alone counts only with nothing sensed in front, so waiting behind another car
      // does not start recovery.
      ActivateRecoveryMode(true);
    } else if (backwards || (speed <= crawlSpeed && _colliderEmpty)) {
      ActivateRecoveryMode(true);
    }
  } else if (NavMode == RaceDriverNavigationMode::Recovery) {
    // Leaving takes all three conditions together, while one was enough to enter.
    if (speed > crawlSpeed && dot >= 0.0f && angle < 55.0f) ActivateRecoveryMode(false);
  }
}

void PlayerCarController::ApplyBrakeZoneLimit(float speed, float zoneSpeed, bool gearChanging, float& throttle,
                                              float& brake) {
  // Zero is the value left after a zone, and it would divide by zero below.
  if (speed <= 30.0f || zoneSpeed <= 0.0f) return;
  // In a 60 km/h zone, 45 km/h gives throttle 0.25 and no added brake; 90 gives no throttle and at
  // least 0.5 brake; from 120 the brake is full. A harder brake already applied is kept.
  throttle = gearChanging ? 0.0f : Mathf::Clamp01(1.0f - speed / zoneSpeed);
  brake = Mathf::Max(brake, Mathf::Clamp01((speed - zoneSpeed) / zoneSpeed));
}

bool PlayerCarController::DetermineVictory() const {
  const ChallengeDefinition* challenge = race_context::Challenge();
  RaceSequenceManager* race = race_context::Session();
  // With no challenge or no race to judge by, the run counts as won.
  if (!challenge || !race) return true;
  // The target score is a time limit for time attacks and deliveries, but a minimum speed for
  // top-speed runs.
  switch (challenge->type) {
    case ChallengeType::RACE: return race->opponentTimer == 0.0f;
    case ChallengeType::TIME_ATTACK: return race->raceTimer <= challenge->targetScore;
    case ChallengeType::TOP_SPEED: return race_hud::DisplayedSpeed() >= challenge->targetScore;
    case ChallengeType::DELIVERY: return race->raceTimer <= challenge->targetScore && damageTaken < maxDamage;
    default: return true;
  }
}

void PlayerCarController::PlayerCollision(CarController& vehicle, const Collision& collision) {
  const float now = Time::time();
  if (now - lastCollisionTime < 1.5f) return;
  // The 1.5 s interval starts here, before the filters below, so a contact that adds no damage
  // also delays the next one.
  lastCollisionTime = now;
  RaceSequenceManager* race = race_context::Session();
  if (!IsType(race_context::Challenge(), ChallengeType::DELIVERY) || !race || race->current() != RaceSequence::DRIVE)
    return;
  // Only the first contact is examined, and it must be on one of the car's box colliders.
  if (collision.contacts.empty() || !dynamic_cast<BoxCollider*>(collision.contacts[0].thisCollider)) return;
  // Only the speed along the contact normal counts: scraping a wall at 30 m/s while moving into it
  // at 2 m/s adds 2.
  const float hit = Mathf::Abs(Vector3::Dot(collision.relativeVelocity, collision.contacts[0].normal));
  // Adding a NaN would make the total NaN for good, and the comparison with the maximum could then
  // never succeed.
  if (!std::isfinite(hit)) return;
  damageTaken += hit;
  ShowDamage();
  if (damageTaken > maxDamage) {
    Log::Info("Delivery car destroyed: damage " + std::to_string(damageTaken));
    race->playerVictory = false;
    race->GoToNext();
  }
}

void PlayerCarController::ShowDamage() {
  // With the defaults, damage 20 of 50 leaves a width of 150 out of 250. The colour starts green,
  // is yellow at 25 and pure red at 50, where the gauge is empty.
  const float width = gaugeSize - Mathf::Clamp(gaugeSize * damageTaken / maxDamage, 0.0f, gaugeSize);
  const Color colour{Mathf::Clamp01(damageTaken / (maxDamage * 0.5f)),
                     Mathf::Clamp01((maxDamage - damageTaken) / (maxDamage * 0.5f)), 0.0f, 1.0f};
  race_hud::ShowDamage(width, colour);
}

void PlayerCarController::OnTriggerEnter(Collider& other) {
  if (BrakeZone* zone = other.GetComponent<BrakeZone>()) {
    // Only records the limit; FixedUpdate applies it on its steps, and only in test drives.
    inBrakeZone = true;
    maximumSpeedInBrakeZone = zone->targetSpeed;
  }
}

void PlayerCarController::OnTriggerExit(Collider& other) {
  if (other.GetComponent<BrakeZone>()) {
    inBrakeZone = false;
    maximumSpeedInBrakeZone = 0;
  }
}

}  // namespace kestrova
