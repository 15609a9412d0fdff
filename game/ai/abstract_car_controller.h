#pragma once
// What every driver of a race car shares: the lane it drives on, its target interface, its
// navigation mode and its laps. Sensors, traffic and the race logic ask any car through
// `trueController()`, because the player's car may carry both a player and an AI controller.

#include "game/ai/race_driver_types.h"
#include "platform/objects.h"

namespace kestrova {

class CarController;
struct ChallengeDefinition;

class AbstractCarController : public Component {
 public:
  int CurrRLN = 0;              // lane index the car drives on
  int lapCount = 0;             // laps completed
  int checkpointInterface = 0;  // must be passed before a lap counts
  bool passedCheckpointThisLap = false;
  RaceDriverNavigationMode NavMode = RaceDriverNavigationMode::LineFollowing;
  Ref<CarController> carController;  // the vehicle simulation on the same object

  virtual int GetCurrentRaceLine() const = 0;
  virtual int GetCurrentTarget() const = 0;
  virtual RaceDriverNavigationMode GetNavigationMode() const = 0;
  virtual bool IsActive() const = 0;

  // Creation hook: finds the vehicle simulation. Subclasses extend it.
  void Awake() override;

  // The player controller on the same object when there is one, otherwise this controller.
  AbstractCarController* trueController();
  // True for the controller of the player's car (PlayerCarController).
  bool isPlayerController() const { return isPlayerController_; }

 protected:
  void ActivateRecoveryMode(bool activate);

  bool isPlayerController_ = false;
  RaceDriverRecoveryDriveMode _recoveryDriveMode = RaceDriverRecoveryDriveMode::Forward;  // nothing changes it
  Vector3 _recoveryStepStartPosition;                                                     // stored; not used
  float _recoveryStepMaxDuration = 3;                                                     // s; stored; not used
  float _recoveryTimer = 0;  // s spent in recovery, accumulated by the AI; not read
};

// Whether reaching interface `target` with `lapCount` laps done ends the challenge's run. A run
// that ends where it started (a circuit race) ends after `lapNumber` laps; a run to another
// interface (a road stage, a speed trap) reaches its end interface during its last lap, so it
// ends there after `lapNumber` - 1 full laps. Laps count at the spawn interface once past the
// checkpoint, which a run to an earlier end interface on the same lap never reaches.
bool FinishReached(const ChallengeDefinition& challenge, int target, int lapCount);

// The nearest car controller on `object` or its parents, through trueController(); null when
// the object belongs to no car.
AbstractCarController* FindCarController(GameObject& object);

}  // namespace kestrova
