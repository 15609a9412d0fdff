#pragma once
// The computer driver: every physics step of the race's driving state it places its car on
// the track model, follows its lane towards a look-ahead point, aims at the lane speeds
// (braking ahead of slower sections), recovers when stuck or facing the wrong way, counts
// laps and announces its arrival. Opponents also change lanes around slower cars and get a
// rubber band against the player. With `assist` it computes its inputs and leaves the car alone.

#include <vector>

#include "game/ai/abstract_car_controller.h"
#include "game/ai/race_driver_lane_speed_info.h"
#include "game/track/track_data.h"
#include "platform/objects.h"

namespace kestrova {

class Collider;
class RaceTrackManager;
class Rigidbody;
class TrackInterface;

class AICarController : public AbstractCarController {
 public:
  bool hasArrived = false;  // the car has finished the challenge
  bool assist = false;      // shadow mode: inputs are computed but not written
  Ref<Rigidbody> rigid;
  bool isOpponent = false;            // set by the race launch for the opponent
  bool reverseDirection = false;      // drives against the authored direction
  Ref<AbstractCarController> player;  // the player's controller, for the race position and the boosts
  float steerInput = 0;               // -1 … 1, positive to the right
  float gasInput = 0;                 // -1 … 1, negative brakes
  float brakeInput = 0;               // 0 … 1
  bool smoothedSteer = true;
  bool Active = true;
  int SkillLevel = 5;           // stored; not used
  float AvoidanceWidth = 2.5f;  // m; stored; not used
  // The share of its car's full braking (as the tyres allow it) that the driver plans with when
  // a slower section lies ahead: it keeps below the speed from which this braking reaches the
  // aimed speed of each lane ahead, and brakes as hard as it takes to stay on that curve
  // (0: no look-ahead).
  float brakingShare = 0.9f;

  // Sensor geometry in car space (the car template may override it before Awake).
  Vector3 _frontTriggerCenter{0, 1, 23.9f}, _frontTriggerSize{2.34f, 10.37f, 50};
  float _frontColliderSensitivity = 3;  // not used
  Vector3 _leftTriggerCenter{-7, 1, 0}, _leftTriggerSize{12, 10, 40};
  Vector3 _rightTriggerCenter{7, 1, 0}, _rightTriggerSize{12, 10, 40};
  Vector3 _longRangeTriggerCenter{0, 1, 60}, _longRangeTriggerSize{22.24f, 10, 120};

  // Boost state.
  int status = 1;  // 1: the 10 % bonus is on, 0: off
  float overtakeTimer = 0;
  float sideBySideTimer = 0;
  float sideBySideBoostValue = 1;
  float sideBySideCooldown = 0;
  bool doubleBoost = false;

  int GetCurrentRaceLine() const override { return CurrRLN; }
  int GetCurrentTarget() const override { return _currentInterfaceNum; }
  RaceDriverNavigationMode GetNavigationMode() const override { return NavMode; }
  bool IsActive() const override { return Active; }

  // Leaves Recovery alone: only the exit test and the end of a reset leave it.
  void SetNavigationMode(RaceDriverNavigationMode navMode);
  void ResetCar();
  static float CalculateIdealThrottle(float currentSpeed, float targetSpeed);
  // The share of the lane speeds the drivers aim at (more with the developer switch playerIsAi).
  static float aimFactor();
  float pace() const;  // share of the lane speeds aimed at in this race
  void ComputeTargetSpeed(const TrackInterface* tarNode);

  // Sensors.
  void BuildTriggers();
  void RegisterLaneSpeed(GameObject* gObject);
  void RegisterThreat(ThreatRegion region, GameObject* go, Collider* col, Collider* trig) {}
  void RegisterFrontThreat(ThreatRegion region, GameObject* go, Collider* col, Collider* trig) {}
  void RegisterInterest(GameObject* go, Collider* col, Collider* trig) {}

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void FixedUpdate() override;

  // Read-outs for the race logic, tests and tools.
  int previousInterface() const { return _previousInterfaceNum; }
  float targetSpeed() const { return _targetSpeed; }
  float currentTargetSpeed() const { return _currentTargetSpeed; }
  const RaceDriverLaneSpeedInfo& laneInfo() const { return _laneInfo; }
  RaceDriverLaneSpeedInfo& laneInfo() { return _laneInfo; }
  bool resettingCar() const { return _resettingCar; }
  int resetCount() const { return resetCount_; }        // resets since the controller was made
  int recoveryCount() const { return recoveryCount_; }  // entries into Recovery since then
  int laneChangeDecisionCounter() const { return _laneChangeDecisionCounter; }
  float laneChangeInterpolator() const { return _laneChangeInterpolator; }
  int tempRLN() const { return _tempRLN; }
  int prevRLN() const { return _prevRLN; }

 private:
  static constexpr float kOffTrackMargin = 5;      // m beyond the walls or the section's reach
  static constexpr float kBrakingBand = 10;        // km/h above the braking curve for full brake
  static constexpr float kMostLineCorrection = 2;  // m outward of the look-ahead point on a bend

  void Initialise();
  bool drivesPlayerCar() const;
  bool FlatOut() const;  // full throttle throughout: the player's run at a speed trap
  // The opponent's bookkeeping (arrival time, time gaps) is not done by the AI on the player's car.
  bool reportsRace() const { return !drivesPlayerCar(); }
  int travelStep() const;
  Vector3 travelLook(int interfaceNum) const;
  float BrakingLimit() const;
  // A top-speed run ends at its trap: the lane speeds falling towards it are set for the corner
  // after it, which the run never reaches, and the straights' lane speed is the variant's cap.
  void PlanTrapRun();
  bool OnTrapRamp(int interfaceNum) const;
  Vector3 LineCorrected(Vector3 lookPoint, float lookAhead) const;
  bool RefreshTrack();
  bool OffTrack() const;
  bool Relocate();  // false when the car cannot be placed on the track at all
  void UpdateRecovery(float angle, float dot, float stuckSpeed, float dt);
  void Steer(float dt);
  bool NavigationStep();  // false when the car is not on the track model
  void UpdateTrackPosition();
  void UpdateRacePosition();
  void LaneDecisions();
  void FeedVehicle();
  static void HoldStill(CarController& car);
  float BoostedThrottle();
  void ClearStepReports();
  Task ResetCarTask();

  float _currentSpeed = 0;
  float _targetSpeed = 0;
  float _brakingLimit = 0;  // km/h, from BrakingLimit() this step
  float _currentTargetSpeed = 200;
  float _prevTargetSpeed = 200;
  Vector3 _currentPosition;
  int _tempRLN = 0;
  int _prevRLN = 0;
  Vector3 _vectorToTarget;
  RaceDriverLaneSpeedInfo _laneInfo;
  Ref<RaceTrackManager> _trackManager;
  std::vector<RaceDriverAIThreatInfo> _threats;
  std::vector<RaceDriverAIThreatInfo> _interestObjects;
  float _predictionSpeedRatio = 0.2f, _minPredictionDistance = 4, _maxPredictionDistance = 30;
  int _currentInterfaceNum = -1, _previousInterfaceNum = -1;
  bool _mergeInProgress = false;
  float _mergeAheadDistance = 0;
  const TrackInterface* _currentTarget = nullptr;
  const TrackInterface* _previousTarget = nullptr;
  TrackData _trackData, _threatTrackData;
  int _laneChangeDecisionCounter = -500;
  float _laneChangeDuration = 1.5f;
  float _laneChangeInterpolator = 0;
  Vector3 _forwardVector2D, _currentTargetLook2D, _velocityVector2D;
  float _crashTimer = 0;
  bool _resettingCar = false;
  int lastValidInterface_ = -1;
  bool trapPlanned_ = false;
  int trapRampStart_ = -1;  // lane speeds fall steadily from here into the trap
  int trapEnd_ = -1;
  float straightSpeed_ = Mathf::Infinity;  // a lane speed not braked for (a flat-out run's straights)
  bool reportedOutOfWorld_ = false;
  int resetCount_ = 0;
  int recoveryCount_ = 0;
};

}  // namespace kestrova
