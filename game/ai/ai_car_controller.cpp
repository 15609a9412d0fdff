/*
 * Drives a race car along a lane of the track, turning its position on the chain of interfaces
 * into steering, throttle and brake for the vehicle simulation. Each physics step, FixedUpdate
 * checks that the race is running, and NavigationStep then places the car between two interfaces,
 * plans its speed, looks for trouble, weighs lane changes and steers. The result is held in
 * gasInput and steerInput, which FeedVehicle passes on unless a person is driving. Interface
 * numbers must be valid before the position, braking and steering code uses them, so the track
 * check comes first. A car that is stuck or lost is put back on the road by a task running across
 * frames.
 */
#include "game/ai/ai_car_controller.h"

#include <cstdio>
#include <string>

#include "game/ai/heading.h"
#include "game/ai/race_context.h"
#include "game/ai/road_recovery.h"
#include "game/core/challenge_definition.h"
#include "game/core/player_data.h"
#include "game/driving/race_hud_texts.h"
#include "game/race/race_sequence_manager.h"
#include "game/track/chain_index.h"
#include "game/track/lane_match.h"
#include "game/track/race_track_manager.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scheduling.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {

// Rounds to the given number of decimals, so Fixed(83.456f, 2) gives "83.46"; snprintf cuts off
// text that would overrun the buffer.
std::string Fixed(float v, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(v));
  return text;
}

float StepSeconds() { return Time::fixedDeltaTime(); }

// Inputs reach the vehicle only as finite values within their ranges.
float Finite(float v, float lo, float hi) { return std::isfinite(v) ? Mathf::Clamp(v, lo, hi) : 0.0f; }

}  // namespace

// The base class runs first because it finds carController, without which FixedUpdate does
// nothing.
void AICarController::Awake() {
  AbstractCarController::Awake();
  _trackManager = RaceTrackManager::instance();
  rigid = GetComponent<Rigidbody>();
  BuildTriggers();
}

// Each enabling starts a fresh run: laps, arrival and track position are worked out again from
// where the car stands.
void AICarController::OnEnable() { Initialise(); }

// Settles who controls the vehicle. On the player's car with a person driving, assist is set and
// this controller still navigates but writes no inputs; otherwise it claims the vehicle through
// externalController.
void AICarController::Start() {
  if (drivesPlayerCar() && !race_context::PlayerIsAi()) assist = true;
  if (!assist)
    if (CarController* car = carController.get()) car->externalController = true;
  Initialise();
  // The checkpoint lies half way round the chain, at interface 60 of 120, so a lap cannot count
  // until the car has been far from the spawn interface.
  if (RaceTrackManager* track = _trackManager.get()) checkpointInterface = track->GetInterfaceCount() / 2;
  passedCheckpointThisLap = false;
  player = nullptr;
  if (CarController* active = VehicleSettings::Get().activePlayerVehicle.get())
    for (AbstractCarController* c : active->gameObject().GetComponents<AbstractCarController>())
      if (c->isPlayerController()) player = c;
}

// Looks for a player controller on the same object whether or not it is enabled, so the answer
// stays true when the computer drives the player's car.
bool AICarController::drivesPlayerCar() const {
  for (AbstractCarController* c : gameObject().GetComponents<AbstractCarController>())
    if (c->isPlayerController()) return true;
  return false;
}

// Clears the state of a run and places the car on the current track. It also runs when the track
// is replaced, because interface numbers from the old chain mean nothing on the new one. If the
// position matches no section, the interface stays at kNoInterface and RefreshTrack reports
// failure until Relocate finds a place.
void AICarController::Initialise() {
  lapCount = 0;
  hasArrived = false;
  _threats.assign(kThreatRegionCount, RaceDriverAIThreatInfo{});
  if (RaceTrackManager* track = _trackManager.get()) {
    const int n = track->GetInterfaceCount();
    _currentInterfaceNum = track->GetInterface(transform().position());
    if (_currentInterfaceNum == RaceTrackChain::kNoInterface) {
      Log::Error("Starting Sector Error! Car not contained in valid section of track \n");
    } else {
      // The previous interface is the one behind in the direction of travel: with 100 interfaces
      // and target 0 it is 99 going forward and 1 in reverse.
      _previousInterfaceNum = WrapIndex(_currentInterfaceNum - travelStep(), n);
      _minPredictionDistance = track->minTrackPrediction();
      _maxPredictionDistance = track->maxTrackPrediction();
      _predictionSpeedRatio = track->predictionSpeedRatio();
      track->GetTrackData(_currentInterfaceNum, transform(), _trackData, nullptr);
      _forwardVector2D = heading::HorizontalDirection(transform().forward());
      _currentTargetLook2D = travelLook(_currentInterfaceNum);
      lastValidInterface_ = _currentInterfaceNum;
    }
  }
  _currentPosition = transform().position();
  _prevRLN = CurrRLN;
  _vectorToTarget = transform().forward();
  // Delays the first lane change: the counter gains one per step and an ordinary change needs more
  // than 50, so an opponent keeps its lane for about 550 steps.
  _laneChangeDecisionCounter = -500;
  _laneInfo.Clear();
  // Makes the next navigation step plan the trap run again, since the plan stores interface
  // numbers of one particular track.
  trapPlanned_ = false;
}

int AICarController::travelStep() const { return reverseDirection ? -1 : 1; }

// Gives the horizontal direction of travel at an interface, turned round for a reversed car, so
// that angles and dot products measured against it read the same both ways. An unknown interface
// gives zero.
Vector3 AICarController::travelLook(int interfaceNum) const {
  const TrackInterface* ti = _trackManager ? _trackManager->GetInterface(interfaceNum) : nullptr;
  if (!ti) return Vector3::zero();
  Vector3 look = heading::HorizontalDirection(ti->look());
  return reverseDirection ? -look : look;
}

// Recovery cannot be cancelled from here; it ends in UpdateRecovery or ResetCarTask, which set
// NavMode directly.
void AICarController::SetNavigationMode(RaceDriverNavigationMode navMode) {
  if (NavMode != RaceDriverNavigationMode::Recovery) NavMode = navMode;
}

// Speeds are in km/h and the result runs from -1 (full brake) to 1. With a target of 100, a car at
// 94 gets 6 / 15 = 0.4, one at 115 coasts at 0, and one at 130 brakes at 30 * 0.015 = 0.45. With a
// target of 0 the car coasts only below 5.
float AICarController::CalculateIdealThrottle(float currentSpeed, float targetSpeed) {
  if (currentSpeed <= targetSpeed) return Mathf::Clamp01((targetSpeed - currentSpeed) / 15.0f);
  const float excess = currentSpeed - targetSpeed;
  if ((targetSpeed != 0.0f && excess < 20.0f) || (targetSpeed == 0.0f && currentSpeed < 5.0f)) return 0.0f;
  return Mathf::Clamp(-(excess * 0.015f), -1.0f, 0.0f);
}

// Blends from the speed of the last interface to that of the next one inside its radius. With
// radius 20, distance 5, an old speed of 120 and a new one of 80, the blend is 0.75 and the target
// 90. Without a lane the earlier target speed stands.
void AICarController::ComputeTargetSpeed(const TrackInterface* tarNode) {
  const RaceLineNode* lane = tarNode ? tarNode->GetRaceLineNode(_tempRLN) : nullptr;
  if (!lane) return;
  _currentTargetSpeed = lane->speed();
  const float d = Vector3::Distance(_currentPosition, lane->position());
  if (tarNode->radius() > 0.0f && d < tarNode->radius())
    _currentTargetSpeed = Mathf::Lerp(_prevTargetSpeed, lane->speed(), 1.0f - d / tarNode->radius());
}

// True when the computer drives, or assists in, the player's car in a top-speed challenge. A true
// result also guarantees that a challenge exists, which PlanTrapRun relies on.
bool AICarController::FlatOut() const {
  const ChallengeDefinition* challenge = race_context::Challenge();
  return challenge && challenge->type == ChallengeType::TOP_SPEED && drivesPlayerCar();
}

// The share of a lane's speed that the driver aims for; Steer and BrakingLimit apply it through
// pace().
float AICarController::aimFactor() { return race_context::PlayerIsAi() ? 0.92f : 0.85f; }

float AICarController::pace() const {
  // The opponent races at its challenge's pace, whoever drives the player's car, so that a run
  // with the computer at the player's wheel measures the Duel a person meets.
  const ChallengeDefinition* challenge = race_context::Challenge();
  if (drivesPlayerCar() || !challenge) return aimFactor();
  return challenge->opponentPace;
}

// Finds the highest speed in km/h from which the car can still slow down for each section ahead,
// using v² = u² + 2ad. At 10 m/s², a section 25 m ahead to be taken at 72 km/h (20 m/s) allows
// √(400 + 500) = 30 m/s, or 108 km/h now. The lowest such value wins, and infinity means nothing
// ahead calls for braking.
float AICarController::BrakingLimit() const {
  const RaceTrackManager* track = _trackManager.get();
  const CarController* car = carController.get();
  if (!track || !car || brakingShare <= 0.0f) return Mathf::Infinity;
  const VehicleTuning& tuning = car->tuning();
  // The weaker of brakes and tyre grip sets the deceleration, both taken as multiples of gravity;
  // brakingShare is the part of it the plan counts on.
  const float deceleration = brakingShare * Mathf::Min(tuning.brakeDeceleration, tuning.grip) * 9.81f;
  const int n = track->GetInterfaceCount();
  const float aim = pace();
  const float v = _currentSpeed / 3.6f;
  // The distance needed to stop plus 10 m; sections further off cannot require braking yet. At 30
  // m/s and 10 m/s² that is 55 m.
  const float horizon = v * v / (2.0f * deceleration) + 10.0f;
  int i = _currentInterfaceNum;
  Vector3 from = _currentPosition;
  float d = 0.0f;
  float limit = Mathf::Infinity;
  // Distance is summed from point to point along the lane, so bends count at their driven length;
  // the bound on k ends the walk after one lap on a short track.
  for (int k = 0; k < n && d <= horizon; ++k) {
    const TrackInterface* ti = track->GetInterface(i);
    if (!ti) break;
    const Vector3 at = MatchingLanePosition(*ti, _tempRLN);
    d += Vector3::Distance(from, at);
    const float speed = MatchingLaneSpeed(*ti, _tempRLN, Mathf::Infinity);
    // An unbraked section gets an infinite aimed speed, which leaves the minimum unchanged.
    // Outside a trap run straightSpeed_ is infinite and there is no ramp, so every finite lane
    // speed counts.
    const bool unbraked = speed >= straightSpeed_ || OnTrapRamp(i);
    const float aimed = (unbraked ? Mathf::Infinity : aim * speed) / 3.6f;
    limit = Mathf::Min(limit, Mathf::Sqrt(aimed * aimed + 2.0f * deceleration * d) * 3.6f);
    from = at;
    if (trapRampStart_ != RaceTrackChain::kNoInterface && i == trapEnd_) break;  // the run ends there
    i = WrapIndex(i + travelStep(), n);
  }
  return limit;
}

Vector3 AICarController::LineCorrected(Vector3 lookPoint, float lookAhead) const {
  // Steering at a point ahead on a bend draws the car inside the lane by about L²/2R, which on
  // a lane near the wall of a hairpin is the wall: aim that much to the outside instead.
  const RaceTrackManager& track = *_trackManager;
  // The interfaces behind, at and beyond the target give three lane points, and the circle through
  // them stands for the bend.
  const int n = track.GetInterfaceCount();
  const TrackInterface* a = track.GetInterface(WrapIndex(_currentInterfaceNum - travelStep(), n));
  const TrackInterface* b = track.GetInterface(_currentInterfaceNum);
  const TrackInterface* c = track.GetInterface(WrapIndex(_currentInterfaceNum + travelStep(), n));
  if (!a || !b || !c) return lookPoint;
  const Vector3 pa = heading::Horizontal(MatchingLanePosition(*a, _tempRLN));
  const Vector3 pb = heading::Horizontal(MatchingLanePosition(*b, _tempRLN));
  const Vector3 pc = heading::Horizontal(MatchingLanePosition(*c, _tempRLN));
  const Vector3 ab = pb - pa, bc = pc - pb, ac = pc - pa;
  const float cross = ab.x * bc.z - ab.z * bc.x;  // twice the triangle's signed area
  const float sides = ab.magnitude() * bc.magnitude() * ac.magnitude();
  // Points that coincide or lie on a straight line have no usable circle, and the radius below
  // would divide by zero.
  if (sides <= 1e-3f || Mathf::Abs(cross) <= 1e-6f) return lookPoint;
  // The radius of the circle through a triangle's corners is the product of its sides over four
  // times its area. With a look-ahead of 20 m and a radius of 50 m the shift is 400 / 100 = 4 m,
  // unless the cap is lower.
  const float radius = sides / (2.0f * Mathf::Abs(cross));
  // Outward: away from the bend's centre, square to the lane.
  Vector3 outward = Vector3{ac.z, 0, -ac.x}.normalized();
  // The sign of cross tells which way the road bends. Going from +z to +x, cross is negative and
  // the vector above points at the centre, so it is turned round.
  if (cross < 0) outward = outward * -1.0f;
  return lookPoint + outward * Mathf::Min(lookAhead * lookAhead / (2.0f * radius), kMostLineCorrection);
}

// Prepares a top-speed run, in which lane speeds that fall towards the trap must not make the car
// brake. Any other run keeps an infinite straightSpeed_ and no ramp, and so brakes for every
// slower section.
void AICarController::PlanTrapRun() {
  trapPlanned_ = true;
  trapRampStart_ = RaceTrackChain::kNoInterface;
  straightSpeed_ = Mathf::Infinity;
  const ChallengeDefinition* challenge = race_context::Challenge();
  const RaceTrackManager* track = _trackManager.get();
  const int n = track ? track->GetInterfaceCount() : 0;
  // FlatOut comes first because it proves the challenge is not null; n == 0 also covers a missing
  // track.
  if (!FlatOut() || n == 0 || !track->GetInterface(challenge->endChallengeInterface)) return;
  // The variant's top lane speed is a cap on its straights, not a corner.
  straightSpeed_ = 0;
  for (int k = 0; k < n; ++k)
    straightSpeed_ = Mathf::Max(straightSpeed_, MatchingLaneSpeed(*track->GetInterface(k), CurrRLN, 0));
  int i = challenge->endChallengeInterface;
  // Walks back from the trap for as long as the lane speed behind is at least as high. With speeds
  // 180, 250, 220 and 200 at the trap, the ramp starts at 250, because the 180 before it is lower.
  for (int k = 0; k < n; ++k) {
    const int before = WrapIndex(i - travelStep(), n);
    if (MatchingLaneSpeed(*track->GetInterface(before), CurrRLN, 0) <
        MatchingLaneSpeed(*track->GetInterface(i), CurrRLN, 0))
      break;
    i = before;
  }
  trapRampStart_ = i;
  trapEnd_ = challenge->endChallengeInterface;
}

// Compares steps along the direction of travel, so a ramp may cross the end of the chain. With 100
// interfaces and a ramp from 95 to 5, interface 98 is 3 steps in, within the 10, while 50 is 55
// steps on and outside.
bool AICarController::OnTrapRamp(int interfaceNum) const {
  if (trapRampStart_ == RaceTrackChain::kNoInterface) return false;
  const int n = _trackManager->GetInterfaceCount();
  const auto along = [&](int from, int to) { return WrapIndex((to - from) * travelStep(), n); };
  return along(trapRampStart_, interfaceNum) <= along(trapRampStart_, trapEnd_);
}

// Navigates and drives only while the vehicle may be controlled, the race is in its DRIVE phase
// and the car has not arrived; at other times the car is held still.
void AICarController::FixedUpdate() {
  // Lane decisions may choose a higher index; from the next step the car is kept to lanes 0 and 1.
  if (CurrRLN > 1) CurrRLN = 1;
  CarController* car = carController.get();
  if (!car) return;
  RaceSequenceManager* race = race_context::Session();
  if (car->canControl && race && race->current() == RaceSequence::DRIVE && !hasArrived) {
    const ChallengeDefinition* challenge = race_context::Challenge();
    if (isOpponent && challenge && challenge->type == ChallengeType::RACE) UpdateRacePosition();
    const bool onTrack = NavigationStep();
    if (assist) return;
    // A car that cannot be placed on the track model is held rather than fed stale inputs.
    if (onTrack)
      FeedVehicle();
    else
      HoldStill(*car);
    return;
  }
  // With a person at the wheel the brake must not be pressed here, as it would override their
  // inputs.
  if (assist) return;
  HoldStill(*car);
}

void AICarController::HoldStill(CarController& car) {
  // In reverse the vehicle's brake drives backwards and its throttle brakes, so a reversing
  // car is stopped (and put back into forward) with the throttle.
  const bool forward = car.direction() == 1;
  car.throttleInput = forward ? 0.0f : 1.0f;
  car.brakeInput = forward ? 1.0f : 0.0f;
}

// True only when the target and previous interfaces both exist on the current track.
// UpdateTrackPosition and OffTrack dereference them without checking, so this has to succeed
// before either runs.
bool AICarController::RefreshTrack() {
  RaceTrackManager* track = RaceTrackManager::instance();
  if (track != _trackManager.get()) {
    // The track model was replaced (a new variant at the change of track): start again on it.
    _trackManager = track;
    Initialise();
  }
  return track && _currentInterfaceNum != RaceTrackChain::kNoInterface && track->GetInterface(_currentInterfaceNum) &&
         track->GetInterface(_previousInterfaceNum);
}

// Computes one step of driving into gasInput and steerInput without touching the vehicle. False
// means the car has no usable place on the track and must be held; true lets FeedVehicle send the
// inputs, which on the early returns are those of an earlier step.
bool AICarController::NavigationStep() {
  if (!Active || _resettingCar) {
    NavMode = RaceDriverNavigationMode::Recovery;
    // Emptying this list also lets the wait in ResetCarTask end early, since that loop lasts only
    // while objects remain in it.
    _interestObjects.clear();
    return true;
  }
  const float dt = StepSeconds();
  _currentPosition = transform().position();
  _currentSpeed = carController->speed();
  _mergeAheadDistance = 0;
  _mergeInProgress = false;
  if (isOpponent) {
    _laneChangeDecisionCounter += 1;
    _laneChangeInterpolator += dt;
  }
  if (Rigidbody* body = rigid.get(); body && body->outOfWorld()) {
    // The physics froze the body below the kill depth: nothing can bring it back.
    if (!reportedOutOfWorld_) Log::Warning(gameObject().name + ": fell out of the world; it stops driving");
    reportedOutOfWorld_ = true;
    return false;
  }
  // The order matters: OffTrack uses the track and both interfaces, which RefreshTrack has just
  // confirmed.
  if (!RefreshTrack() || heading::NonFinite(_currentPosition) || OffTrack()) {
    const bool placed = Relocate();
    ClearStepReports();
    return placed;
  }
  RaceTrackManager& track = *_trackManager;
  // This may move both interface numbers, so the track data and the target pointers are fetched
  // after it.
  UpdateTrackPosition();
  track.GetTrackData(_currentInterfaceNum, transform(), _trackData, nullptr);
  _currentTarget = track.GetInterface(_currentInterfaceNum);
  _previousTarget = track.GetInterface(_previousInterfaceNum);

  // The lane wanted may have another index on this interface. _tempRLN is the index to use here,
  // while CurrRLN keeps the driver's choice.
  _tempRLN = _currentTarget->GetMatchingRaceLineNodeIndex(CurrRLN);
  if (_tempRLN != CurrRLN) _prevRLN = CurrRLN;
  ComputeTargetSpeed(_currentTarget);
  // Planned once the launch has said whose car this is.
  if (!trapPlanned_) PlanTrapRun();
  _brakingLimit = BrakingLimit();
  // The braking limit already includes the pace and Steer multiplies by it again, so it is divided
  // out here: a limit of 85 at pace 0.85 becomes 100 and comes back as 85.
  _targetSpeed = Mathf::Min(_currentTargetSpeed, _brakingLimit / pace());

  const float lookAhead =
      Mathf::Clamp(_currentSpeed * _predictionSpeedRatio, _minPredictionDistance, _maxPredictionDistance);
  const Vector3 lookPoint = track.GetRoadAheadDirection(
      _currentInterfaceNum, _tempRLN, _prevRLN, Mathf::Clamp01(_laneChangeInterpolator / _laneChangeDuration),
      _currentPosition, lookAhead, _mergeInProgress, 150.0f, _mergeAheadDistance, reverseDirection);
  _vectorToTarget = LineCorrected(lookPoint, lookAhead) - _currentPosition;

  _forwardVector2D = heading::HorizontalDirection(transform().forward());
  const Vector3 velocity = rigid ? rigid->velocity() : Vector3::zero();
  _velocityVector2D = heading::Horizontal(velocity);
  const float angle = Vector3::Angle(_forwardVector2D, _currentTargetLook2D);
  const float dot = Vector3::Dot(_velocityVector2D.normalized(), _currentTargetLook2D);
  // A car counts as stuck below a quarter of the slower lane speed at either end of its section:
  // 120 and 80 give 20 km/h. Slow traffic lowers this further, so cars averaging 40 make it 10.
  const float referenceSpeed =
      Mathf::Min(MatchingLaneSpeed(*_currentTarget, 0, 0), MatchingLaneSpeed(*_previousTarget, 0, 0));
  float stuckSpeed = referenceSpeed * 0.25f;
  if (_laneInfo.CarCount > 0)
    stuckSpeed = Mathf::Min(_laneInfo.CarSpeedSum / static_cast<float>(_laneInfo.CarCount) * 0.25f, stuckSpeed);

  // Recovery can end in moving the car, so it is left out while a person drives.
  if (!assist) UpdateRecovery(angle, dot, stuckSpeed, dt);
  if (_resettingCar) return true;

  // Follows the average speed of the reported cars, but never raises the target speed to reach it.
  if (NavMode == RaceDriverNavigationMode::SpeedAveraging && _laneInfo.CarCount > 0) {
    const float average = _laneInfo.CarSpeedSum / static_cast<float>(_laneInfo.CarCount);
    if (average < _targetSpeed) _targetSpeed = Mathf::Max(average, 0.0f);
  }

  if (isOpponent) LaneDecisions();

  Steer(dt);
  ClearStepReports();
  // Speed averaging lasts one step and has to be asked for again; recovery persists until it is
  // resolved.
  if (NavMode != RaceDriverNavigationMode::Recovery) NavMode = RaceDriverNavigationMode::LineFollowing;
  return true;
}

// Watches for a car in trouble and times its recovery. Recovery ends once the car points within 55
// degrees of the track, is not moving backwards and exceeds the stuck speed; after more than 2.5 s
// without that, the car is reset.
void AICarController::UpdateRecovery(float angle, float dot, float stuckSpeed, float dt) {
  if (NavMode == RaceDriverNavigationMode::Recovery) {
    if (angle < 55.0f && dot >= 0.0f && _currentSpeed > stuckSpeed) {
      NavMode = RaceDriverNavigationMode::LineFollowing;
      _crashTimer = 0;
    }
    _recoveryTimer += dt;
    _crashTimer += dt;
    if (_crashTimer > 2.5f) ResetCar();
    return;
  }
  RaceSequenceManager* race = race_context::Session();
  // For the first five seconds of the race a car pulling away from standstill would look stuck.
  if (!race || race->raceTimer <= 5.0f) return;
  // Driving backwards along the track is tested in the car's own direction of travel, so a
  // reversed car is watched the same way.
  const bool facingAcross = angle > 75.0f && angle < 105.0f;
  // The dot product uses the direction of the velocity alone, so -0.1 means moving about 96
  // degrees or more away from the direction of travel, at whatever speed.
  const bool backwards = dot <= -0.1f;
  // A car that is averaging its speed is slow because of traffic, so low speed alone does not send
  // it into recovery.
  const bool stuck = _currentSpeed <= stuckSpeed && NavMode != RaceDriverNavigationMode::SpeedAveraging;
  if (facingAcross || backwards || stuck) {
    NavMode = RaceDriverNavigationMode::Recovery;
    _crashTimer = 0;
    ++recoveryCount_;
  }
}

// Turns the direction to the look point into steering and the target speed into throttle. The
// height difference is dropped first, so slopes do not affect the heading.
void AICarController::Steer(float dt) {
  _vectorToTarget.y = 0;
  _vectorToTarget = _vectorToTarget.normalized();
  const float signedSine = heading::SignedHeadingSine(transform().forward(), _vectorToTarget);
  const float s = Mathf::Abs(signedSine);
  const float p = Mathf::Clamp(heading::kSteerGain * signedSine, -1.0f, 1.0f);
  float ideal;
  if (NavMode == RaceDriverNavigationMode::Recovery) {
    steerInput = p;
    // The further the car points away from its aim, the slower it recovers: a sine of 0.4 gives 30
    // km/h, and the floor of 10 keeps it moving.
    _targetSpeed = Mathf::Max((1.0f - s) * 50.0f, 10.0f);
    ideal = CalculateIdealThrottle(_currentSpeed, _targetSpeed);
  } else {
    // At low speed the steering moves only part of the way each step, a fifth at 10 km/h; from 50
    // km/h it takes the new value at once.
    steerInput = Mathf::Lerp(steerInput, p, Mathf::Min(_currentSpeed / 50.0f, 1.0f));
    ideal = CalculateIdealThrottle(_currentSpeed, _targetSpeed * pace());
    // Above what the planned braking leaves for a slower section ahead, brake hard enough to
    // follow that curve: the speed error alone would brake too gently to make it. A top-speed
    // run is won on the straight into the trap, whose lane speeds are set for the corner after
    // it, so below that curve the player's computer driver keeps its foot down.
    if (_currentSpeed > _brakingLimit)
      ideal = Mathf::Min(ideal, -Mathf::Clamp01((_currentSpeed - _brakingLimit) / kBrakingBand));
    else if (FlatOut())
      ideal = 1;
  }
  // The pedal moves gradually: 0.05 per step upwards, so full throttle from zero takes 20 steps,
  // and 0.2 per step downwards. A demand below -0.75 is applied at once, so hard braking is not
  // delayed.
  if (ideal > gasInput) {
    gasInput += 0.05f;
  } else if (ideal < gasInput && gasInput > -1.0f) {
    gasInput = ideal < -0.75f ? ideal : gasInput - 0.2f;
  }
  gasInput = Finite(gasInput, -1.0f, 1.0f);
  steerInput = Finite(steerInput, -1.0f, 1.0f);
}

// Keeps the car between the plane of the interface behind and that of the target, moving by at
// most one interface per step. A larger jump is left to OffTrack and Relocate.
void AICarController::UpdateTrackPosition() {
  RaceTrackManager& track = *_trackManager;
  const int n = track.GetInterfaceCount();
  const TrackInterface& target = *track.GetInterface(_currentInterfaceNum);
  const TrackInterface& previous = *track.GetInterface(_previousInterfaceNum);
  // Reversing both normals makes "in front" mean further along the car's own direction of travel.
  const float sign = reverseDirection ? -1.0f : 1.0f;
  const Vector3 nT = heading::HorizontalDirection(target.look()) * sign;
  const Vector3 nP = heading::HorizontalDirection(previous.look()) * sign;
  RaceSequenceManager* race = race_context::Session();

  if (!heading::InFront(nT, target.position(), _currentPosition)) {
    if (heading::InFront(nP, previous.position(), _currentPosition)) return;
    // The car has dropped behind the previous plane, so the pair moves back: target 12 and
    // previous 11 become 11 and 10. The lap count stays as it is.
    _currentInterfaceNum = _previousInterfaceNum;
    _previousInterfaceNum = WrapIndex(_previousInterfaceNum - travelStep(), n);
    if (race && reportsRace()) race->UnregisterInterface(_currentInterfaceNum);
    _currentTargetLook2D = travelLook(_currentInterfaceNum);
    return;
  }

  // Saved before the target changes, as ComputeTargetSpeed blends from this speed towards the new
  // one.
  _prevTargetSpeed = _currentTargetSpeed;
  _previousInterfaceNum = _currentInterfaceNum;
  if (_laneChangeInterpolator > 1.0f) _prevRLN = _tempRLN;
  _currentInterfaceNum = WrapIndex(_currentInterfaceNum + travelStep(), n);
  _currentTargetLook2D = travelLook(_currentInterfaceNum);
  lastValidInterface_ = _currentInterfaceNum;

  const ChallengeDefinition* challenge = race_context::Challenge();
  const int spawn = challenge ? challenge->playerSpawnInterface : 0;
  if (_currentInterfaceNum == checkpointInterface) passedCheckpointThisLap = true;
  // Clearing the flag stops a car that rolls back and forth over the spawn interface from counting
  // more than one lap.
  if (_currentInterfaceNum == spawn && passedCheckpointThisLap) {
    passedCheckpointThisLap = false;
    ++lapCount;
  }
  // Tested after the lap count is updated, because a circuit finishes on the very crossing that
  // completes its last lap. Once hasArrived is set, FixedUpdate holds the car.
  if (challenge && FinishReached(*challenge, _currentInterfaceNum, lapCount)) {
    hasArrived = true;
    const float timer = race ? race->raceTimer : 0.0f;
    Log::Info("Opponent arrived with timer : " + std::to_string(timer));
    if (race && reportsRace()) race->opponentTimer = timer;
    if (race_context::PlayerIsAi() && drivesPlayerCar()) {
      if (PlayerData* profile = PlayerData::instance()) profile->onGhostRecordEvent.Invoke();
      Log::Info(Fixed(timer, 2));
    }
  }
  if (!hasArrived && race && reportsRace()) race->PassInterface(false, _currentInterfaceNum, lapCount);
}

bool AICarController::OffTrack() const {
  // Beyond the walls, or far from the section (teleported): the plane walk cannot follow.
  return OffRoad(*_trackManager, _currentInterfaceNum, _previousInterfaceNum, transform(), kOffTrackMargin);
}

// Finds the car's section again after it was thrown off or teleported. If no section contains it,
// the car is reset at the last interface it held; false means it has never had one.
bool AICarController::Relocate() {
  RaceTrackManager* track = _trackManager.get();
  if (!track || track->GetInterfaceCount() < 2) return false;
  const int n = track->GetInterfaceCount();
  const int hint = lastValidInterface_ == RaceTrackChain::kNoInterface ? 0 : lastValidInterface_;
  const int found =
      heading::NonFinite(_currentPosition) ? RaceTrackChain::kNoInterface : track->GetInterface(_currentPosition, hint);
  if (found != RaceTrackChain::kNoInterface) {
    // The section found is named by its far end in chain order, which is behind a reversed car:
    // for section 7 it heads for 6, with 7 as the previous interface.
    _currentInterfaceNum = reverseDirection ? WrapIndex(found - 1, n) : found;
    _previousInterfaceNum = WrapIndex(_currentInterfaceNum - travelStep(), n);
    _currentTargetLook2D = travelLook(_currentInterfaceNum);
    lastValidInterface_ = _currentInterfaceNum;
    return true;
  }
  if (lastValidInterface_ == RaceTrackChain::kNoInterface) return false;  // never placed: the start error said so
  Log::Warning(gameObject().name + ": off every section of the track; reset at interface " +
               std::to_string(lastValidInterface_));
  // The remembered number may come from a longer track that has since been replaced: 130 wraps to
  // 30 on a chain of 100.
  _currentInterfaceNum = WrapIndex(lastValidInterface_, n);
  _previousInterfaceNum = WrapIndex(_currentInterfaceNum - travelStep(), n);
  _currentTargetLook2D = travelLook(_currentInterfaceNum);
  ResetCar();
  return true;
}

// Moves left out of a merging lane first; otherwise looks for a better lane when a car is reported
// in the present one. An infinite distance stands for a lane with no car reported.
void AICarController::LaneDecisions() {
  RaceTrackManager& track = *_trackManager;
  const bool laneChangeDone = _laneChangeInterpolator >= _laneChangeDuration;
  // Starts a change: the present lane becomes the one to blend from, and both counters restart so
  // that another change has to wait.
  auto take = [this](int lane) {
    _prevRLN = _tempRLN;
    CurrRLN = lane;
    _laneChangeDecisionCounter = 0;
    _laneChangeInterpolator = 0;
  };
  if (_mergeInProgress && _laneChangeDecisionCounter >= 1 && laneChangeDone) {
    const int lane = track.GetNextLeftRaceLineNode(_currentInterfaceNum, _tempRLN, reverseDirection);
    if (lane != RaceTrackChain::kNoInterface && lane != CurrRLN) {
      Log::Info("CurrRln = " + std::to_string(lane));
      take(lane);
      _tempRLN = lane;
    }
  }
  if (reverseDirection || _currentTarget->noLaneChange() || _currentTarget->raceLineNodeCount() <= 1 ||
      !laneChangeDone || _laneChangeDecisionCounter <= 50 || _mergeInProgress ||
      !std::isfinite(_laneInfo.Distance[static_cast<size_t>(Mathf::Clamp(_tempRLN, 0, 4))]))
    return;
  int candidate = 2;
  float candidateSpeed = _laneInfo.Speed[2];
  // Searches outwards to the right, then to the left. The first empty lane is taken at once;
  // failing that, the lane with the fastest traffic is remembered.
  for (bool right : {true, false}) {
    int lane = _tempRLN;
    while (true) {
      lane = right ? track.GetNextRightRaceLineNode(_currentInterfaceNum, lane, reverseDirection)
                   : track.GetNextLeftRaceLineNode(_currentInterfaceNum, lane, reverseDirection);
      // The lane index is checked against the size of the report arrays before it is used on them.
      if (lane == RaceTrackChain::kNoInterface || lane >= RaceDriverLaneSpeedInfo::kLanes) break;
      if (!std::isfinite(_laneInfo.Distance[static_cast<size_t>(lane)])) {
        take(lane);
        return;
      }
      if (_laneInfo.Speed[static_cast<size_t>(lane)] > candidateSpeed) {
        candidate = lane;
        candidateSpeed = _laneInfo.Speed[static_cast<size_t>(lane)];
      }
    }
  }
  if (candidate != _tempRLN) take(candidate);
}

// Compares how many interfaces each car has covered since its own spawn, so staggered starts do
// not distort the order. With 100 interfaces, an opponent from 98 now at 3 has covered 5 and a
// player from 96 now at 4 has covered 8, so the player is first.
void AICarController::UpdateRacePosition() {
  AbstractCarController* p = player.get();
  const ChallengeDefinition* challenge = race_context::Challenge();
  RaceTrackManager* track = _trackManager.get();
  if (!p || !challenge || !track || drivesPlayerCar() || !track->GetInterface(_currentInterfaceNum)) return;
  const int n = track->GetInterfaceCount();
  int a = _currentInterfaceNum - challenge->aiSpawnInterface;
  int b = p->GetCurrentTarget() - challenge->playerSpawnInterface;
  if (a < 0) a += n;
  if (b < 0) b += n;
  // Whole laps count first: a car a lap up is ahead wherever on the lap the other one is.
  a += lapCount * n;
  b += p->lapCount * n;
  bool playerFirst;
  if (a != b) {
    playerFirst = a < b;
  } else {
    const Vector3 look = track->GetInterface(_currentInterfaceNum)->look();
    // With equal counts, the car further along the section's look direction is ahead.
    playerFirst = Vector3::Dot(p->transform().position() - transform().position(), look) > 0.0f;
  }
  race_hud::ShowRacePosition(playerFirst ? "1st" : "2nd");
}

void AICarController::FeedVehicle() {
  CarController& car = *carController;
  const float dt = StepSeconds();
  // The brake follows a negative throttle and is released with it.
  brakeInput = gasInput < 0.0f ? -gasInput : 0.0f;
  // Smoothing closes dt * 20 of the gap each step, which is 40% with a step of 0.02 s.
  const float steer = smoothedSteer ? Mathf::Lerp(car.steerInput, steerInput, dt * 20.0f) : steerInput;
  car.steerInput = Finite(steer, -1.0f, 1.0f);
  if (car.direction() == 1) {
    // The boosts may lift the throttle above 1: 1.4 * 1.1 at full throttle is 1.54, cut to 1.5. A
    // negative gasInput becomes 0 here and acts through the brake.
    car.throttleInput = Finite(BoostedThrottle(), 0.0f, 1.5f);
    car.brakeInput = Finite(brakeInput, 0.0f, 1.0f);
    return;
  }
  // The driver only drives forward. In reverse the vehicle's throttle is its brake (and
  // selects forward at a standstill), and its brake would drive backwards: both a wish to go
  // forward and a wish to slow down press the throttle.
  car.throttleInput = Finite(Mathf::Abs(gasInput), 0.0f, 1.0f);
  car.brakeInput = 0;
}

// Scales the opponent's throttle to keep it near a human player. Two effects multiply: a
// side-by-side factor set when the cars are close, and a 10% gain while the opponent is trying to
// overtake.
float AICarController::BoostedThrottle() {
  AbstractCarController* p = player.get();
  if (!p || race_context::PlayerIsAi()) return gasInput;
  const float dt = StepSeconds();
  const Vector3 aiPosition = transform().position();
  const Vector3 playerPosition = p->transform().position();
  const float distance = Vector3::Distance(aiPosition, playerPosition);
  if (sideBySideTimer > 0.0f) {
    sideBySideTimer -= dt;
    // The flag lets the factor be squared once per encounter, turning 1.4 into 1.96 or 0.7 into
    // 0.49; without it the value would be squared again every step.
    if (distance < 2.5f && !doubleBoost) {
      doubleBoost = true;
      sideBySideBoostValue *= sideBySideBoostValue;
      Log::Info("side by side, double boost : " + Fixed(sideBySideBoostValue, 3));
    }
  } else {
    doubleBoost = false;
    if (sideBySideCooldown > 0.0f) {
      sideBySideCooldown -= dt;
      sideBySideBoostValue = 1;
    } else if (distance < 7.5f) {
      sideBySideTimer = 5;
      // The car in front is slowed and the one behind sped up, and the choice holds for the five
      // seconds of the timer even if they swap places.
      const bool ahead = Vector3::Dot(transform().forward(), aiPosition - playerPosition) > 0.0f;
      sideBySideBoostValue = ahead ? 0.7f : 1.4f;
      Log::Info(std::string("side by side : ") + (ahead ? "slow down" : "accelerate"));
      sideBySideCooldown = 0;
    } else {
      sideBySideBoostValue = 1;
    }
  }
  const int aiTarget = _currentInterfaceNum;
  const int playerTarget = p->GetCurrentTarget();
  if (status == 0) {
    if (aiTarget < playerTarget) {
      // The timer runs only while the opponent is behind and is not refilled when it gets ahead,
      // so separate spells add up.
      overtakeTimer -= dt;
      if (overtakeTimer <= 0.0f) {
        status = 1;
        overtakeTimer = 5;
      }
    }
    return sideBySideBoostValue * gasInput;
  }
  if (status == 1) {
    const float throttle = sideBySideBoostValue * (gasInput * 1.1f);
    if (playerTarget < aiTarget) {
      overtakeTimer -= dt;
      if (overtakeTimer <= 0.0f) {
        status = 0;
        overtakeTimer = 5;
      }
    }
    return throttle;
  }
  // Any other status leaves the vehicle's throttle as it is.
  return carController->throttleInput;
}

// Sensor reports are valid for one step. Without this, cars that have moved away would still block
// lanes and lower the speed.
void AICarController::ClearStepReports() {
  for (RaceDriverAIThreatInfo& t : _threats) {
    t.tiGameObject = nullptr;
    t.tiCollider = nullptr;
    t.tiClosestFrontSpaceObject = nullptr;
  }
  _interestObjects.clear();
  _laneInfo.Clear();
}

// A reset already under way is left to finish, so two tasks never move the same car.
void AICarController::ResetCar() {
  if (_resettingCar) return;
  StartTask(ResetCarTask());
}

Task AICarController::ResetCarTask() {
  Log::Info("Resetting car ...");
  // Set before the wait, so NavigationStep stays in recovery and a second request is refused.
  _resettingCar = true;
  const float wait = Random::Range(0.0f, 1.0f);
  const float started = Time::time();
  while (!_interestObjects.empty() && Time::time() - started < wait) co_await NextFrame{};
  // The track is read after the wait, since it may have been replaced meanwhile; at least two
  // interfaces are needed to give a direction.
  if (RaceTrackManager* track = _trackManager.get(); track && track->GetInterfaceCount() > 1) {
    const int n = track->GetInterfaceCount();
    const int k = WrapIndex(_currentInterfaceNum, n);
    const int p = WrapIndex(k - travelStep(), n);
    // Facing from the interface behind to the target: the section's own rotation for a car
    // driving the authored way, turned round for a reversed one.
    PlaceBetweenInterfaces(transform(), *track->GetInterface(p), *track->GetInterface(k), 0);
    _currentInterfaceNum = k;
    _previousInterfaceNum = p;
    _currentTargetLook2D = travelLook(k);
  }
  ++resetCount_;
  _resettingCar = false;
  _crashTimer = 0;
  // Assigned directly, because SetNavigationMode refuses to leave recovery.
  NavMode = RaceDriverNavigationMode::LineFollowing;
}

}  // namespace kestrova
