#pragma once
// A scripted driver that plays as a person at a keyboard does: it presses the arrow keys (and R
// to get back on the road) through the same scripted input as a player's keys, so the car runs
// in the keyboard steering mode, and it decides only every `decisionPeriod` from what the screen
// shows: the speedometer and the road ahead as seen from the car (where the road's middle runs
// and how sharply it bends). It knows nothing of the lane speeds, the brake zones or the
// computer driver. Between decisions it feathers the steering keys towards the wheel it chose,
// as a hand does, judging the wheel by the keys it has held.
//
// `kestrova race --person-driver`, the script step `person-driver` and the tests use it.

#include "game/driving/desktop_driving.h"
#include "platform/input.h"
#include "platform/objects.h"

namespace kestrova {

class CarController;
class RaceTrackManager;

class PersonDriver : public Component {
 public:
  ScriptedInput* input = nullptr;  // where the keys are pressed; must outlive the driver
  float decisionPeriod = 0.25f;    // s of game time between two looks at the screen
  // What the person trusts the car to do: sideways grip in bends and braking, m/s².
  float cornerGrip = 10.0f;
  float braking = 3.5f;
  float lookAheadTime = 0.9f;  // s of travel to the point the person steers at
  float stuckTime = 3;         // s nearly still with the throttle held before pressing the reset key

  int decisions() const { return decisions_; }
  int resetsAsked() const { return resetsAsked_; }

  void Update() override;
  void OnDisable() override;

 private:
  void Decide(CarController& car, const RaceTrackManager& track);
  void Feather(float dt);
  void Hold(KeyCode key, bool held);
  void ReleaseAll();

  KeyboardSteering feel_;  // the wheel as the person feels it from the keys held
  float nextDecision_ = 0;
  float wheelWanted_ = 0;
  int pedal_ = 0;      // 1 throttle, -1 brake, 0 neither
  int steering_ = 0;   // the steering key held: -1 left, 1 right
  float keyHeld_ = 0;  // s the steering keys have kept their state
  float speed_ = 0;    // km/h at the last look
  float stillFor_ = 0;
  int hint_ = 0;
  int decisions_ = 0, resetsAsked_ = 0;
  bool driving_ = false;
};

}  // namespace kestrova
