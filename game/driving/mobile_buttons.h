#pragma once
// The race screen's driving input. Touches in the lower part of the screen press the brake
// (left half) or the throttle (right half), and the pressed button's image follows the finger.
// The player's car steers by the device's tilt (control kind 2) or along the road by itself;
// with the other kinds the steering buttons (touch screen) or the wheel (steering wheel) take
// over while the player uses them. Inputs reach the player's car every physics step of the
// drive. The component also carries the race buttons (pause, reload, garage, camera, control
// choice) and lowers the graphics quality when the frame rate drops below 20 per second.

#include <vector>

#include "game/driving/desktop_driving.h"
#include "platform/objects.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

namespace kestrova {

class MobileButtons : public Component {
 public:
  VehicleSettings* vehicleSettingsInstance = nullptr;  // cached on first use
  std::vector<Ref<CarController>> carControllers;      // every vehicle of the scene
  Ref<TouchButton> accelButton, brakeButton;
  Ref<GameObject> accelPosition, brakePosition;  // where the two buttons show during the countdown
  // The player's own steering controls, each optional: the buttons of the touch-screen kind and
  // the wheel of the steering-wheel kind.
  Ref<TouchButton> leftButton, rightButton;
  Ref<SteeringWheel> wheel;
  float gyroInput = 0;
  float gasInput = 0;
  float brakeInput = 0;
  bool shouldDisplay = false;
  Ref<ui::Text> TapToBrakeText;  // authored; not driven by code
  Vector2 orgAccelButtonPos, orgBrakeButtonPos;
  Ref<GameObject> pauseButton;
  Ref<GameObject> ShowRoadAhead;      // optional marker on the automatic steering's target
  float lastQualityChange = 1;        // s since the last quality drop
  KeyboardSteering keyboardSteering;  // the wheel the desktop's steering keys turn

  void DisplayButtons();
  void HideButtons();
  void SetControlMode(int controlIndex);
  void ChangeCamera();
  void TogglePause();
  void Pause();
  void Unpause();
  void ReloadRace();
  void BackToGarage();
  void GetVehicles();
  VehicleSettings& vehicleSettings();

  // The steering the player's car gets this step: tilt for control kind 2, otherwise the
  // player's own steering control while it is used, else along the road.
  float Steering(CarController& car, int controlMode);
  // The automatic steering towards the road `lookAhead` ahead of the player's target interface.
  static float AutomaticSteering(const Transform& car, Vector3 roadAhead);
  // That steering for the player's car along the road ahead of it (0 off the track).
  float RoadSteering(CarController& car);
  // The keyboard's wheel, or the pad's stick when the pad was used last.
  float DesktopSteering(CarController& car);
  // The player's assists on this step's inputs: the steering assist blends towards the road's
  // steering with its weight (not where the car already steers itself); the brake assist brakes
  // down towards the speed the computer driver would aim at ahead.
  void ApplyAssists(CarController& car, bool selfSteering);
  // Pause (Escape, P, a pad's Start) and back on the road (R, a pad's Y) during a race.
  void RaceKeys();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void PressZones();
  void WatchFrameRate();
  static void ShowImage(TouchButton* button, bool shown);

  Subscription countdown_, drive_, spawned_;
  bool steeredByRoad_ = false;  // this step's steering came from the road, not the player
};

// The race screen's driving controls on `canvas`, laid out for a 1280 × 720 reference screen
// where the desktop's default key zones press them: brake bottom left, throttle bottom right,
// the steering buttons beside the brake, the wheel over them (shown for the steering-wheel
// kind). Adds the MobileButtons component to `hud`, and the controls list of the pause panel.
MobileButtons* BuildMobileButtons(GameObject& hud, ui::Canvas& canvas);

}  // namespace kestrova
