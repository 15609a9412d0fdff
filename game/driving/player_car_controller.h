#pragma once
// The player's car on the track model: every physics step it tracks the car from interface to
// interface, counts laps, ends the drive at the challenge's end interface and decides the
// outcome, reports passed interfaces for the time gaps, tells the computer drivers when the
// player faces the wrong way or crawls, holds the assist settings, shows the distance left in
// top-speed runs, slows the car in test-drive brake zones and counts delivery crash damage.
// The player's own inputs come from the driving controls; this writes the car's inputs only
// while it must stand still and in brake zones.

#include "game/ai/abstract_car_controller.h"
#include "platform/objects.h"
#include "platform/physics.h"

namespace kestrova {

class RaceTrackManager;
class TrackInterface;

class PlayerCarController : public AbstractCarController {
 public:
  PlayerCarController() { isPlayerController_ = true; }

  bool autoGas = false;
  float assistBrakeStrength = 0;  // 0 … 1, profile "BrakeAssist"
  float assistSteerStrength = 0;  // profile "SteerAssist"
  float damageTaken = 0;          // delivery damage: summed impact speeds, m/s
  Plane endPlane;                 // top-speed runs: the finishing interface's plane
  Ref<Rigidbody> rigidBody;
  Ref<BoxCollider> carCollider;
  Vector3 _frontTriggerCenter{0, 1, 17.4f};
  Vector3 _frontTriggerSize{2.34f, 10.37f, 30};
  bool inBrakeZone = false;
  float maximumSpeedInBrakeZone = 0;  // km/h
  float gaugeSize = 250;              // full width of the HUD's damage gauge
  float maxDamage = 50;
  float lastCollisionTime = 0;  // s of game time

  // Back on the road: a car stuck this long (wedged, on its roof, off the road, or crawling
  // with the throttle held) is put back by itself; after any reset the car passes through
  // other cars (and is not sensed by their drivers) for `resetGraceTime`.
  float stuckResetTime = 4;     // s
  float resetGraceTime = 1.5f;  // s

  int GetCurrentRaceLine() const override { return _currRLN; }
  int GetCurrentTarget() const override { return _currentInterfaceNum; }
  RaceDriverNavigationMode GetNavigationMode() const override { return NavMode; }
  bool IsActive() const override { return true; }

  void RegisterFrontThreat() { _colliderEmpty = false; }
  void ClearFrontThreats() { _colliderEmpty = true; }
  bool colliderEmpty() const { return _colliderEmpty; }
  bool DetermineVictory() const;
  void PlayerCollision(CarController& vehicle, const Collision& collision);

  // The brake-zone limiter of test drives, from the car's speed (km/h) and gear change; writes
  // the vehicle's throttle and brake. Exposed for the tests of its table.
  static void ApplyBrakeZoneLimit(float speed, float zoneSpeed, bool gearChanging, float& throttle, float& brake);

  int previousInterface() const { return _previousInterfaceNum; }

  // The player asks to be put back on the road (the reset key): done at the next physics step
  // of the drive, on the nearest lane, facing the run's direction.
  void RequestReset() { resetRequested_ = true; }
  bool resetRequested() const { return resetRequested_; }
  int resetCount() const { return resetCount_; }
  bool inResetGrace() const { return graceLeft_ > 0; }
  float stuckTime() const { return stuckTime_; }

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  static constexpr float kRestingSpeed = 0.1f;  // m/s below which a car has no direction of travel

  static constexpr float kResyncMargin = 5;   // m beyond a section's reach before tracking again
  static constexpr float kOffRoadMargin = 5;  // m beyond a wall that counts as off the road
  static constexpr float kWedgedSpeed = 8;    // km/h under which a car with the throttle held is stuck
  // The layer a car is on during its reset grace, made on first use.
  static int GraceLayer();

  void Track();
  void Resync(Vector3 position);
  void UpdateNavigationMode(float speed);
  void ShowDistanceLeft();
  void ShowDamage();
  void WatchForStuck(CarController& car, float dt);
  void PutBackOnRoad(const char* why);
  void SetGrace(bool on);

  int _currentInterfaceNum = -1, _previousInterfaceNum = -1;
  int _currRLN = 0;
  Vector3 _forwardVector2D, _currentTargetLook2D, _velocityVector2D;
  bool _colliderEmpty = true;
  Ref<RaceTrackManager> _trackManager;
  Subscription collisionSubscription_;
  Subscription resetRequest_;
  bool resetRequested_ = false;
  int resetCount_ = 0;
  float stuckTime_ = 0;
  float graceLeft_ = 0;
};

}  // namespace kestrova
