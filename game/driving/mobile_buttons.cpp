/*
 * Carries the player's input to the car in two stages. Update, once per frame, answers the pause
 * and reset keys, assigns each finger to a pedal or steering control and stores the pedal values.
 * FixedUpdate combines those values with keys and pad, picks the steering for the control kind,
 * blends in the assists and writes the result to the player's car. Both stages compare the race
 * state with < and >, so they depend on the order of the RaceSequence values.
 */
#include "game/driving/mobile_buttons.h"

#include "game/ai/ai_car_controller.h"
#include "game/ai/heading.h"
#include "game/core/game_manager.h"
#include "game/core/player_data.h"
#include "game/core/profile_keys.h"
#include "game/driving/controls_help.h"
#include "game/driving/desktop_driving.h"
#include "game/driving/player_car_controller.h"
#include "game/driving/ui_dashboard_display.h"
#include "game/race/race_cameras.h"
#include "game/race/race_sequence_manager.h"
#include "game/track/race_track_manager.h"
#include "platform/input.h"
#include "platform/rendering.h"
#include "platform/scheduling.h"

namespace kestrova {

namespace {

constexpr int kTiltControl = 2;

bool Shown(const Ref<GameObject>& object) { return object && object->activeInHierarchy(); }

void SetShown(const Ref<GameObject>& object, bool shown) {
  if (object && object->activeSelf() != shown) object->SetActive(shown);
}

// Without a race manager the answer is LOAD, as for a race still loading, so callers need no null
// check.
RaceSequence State() {
  RaceSequenceManager* race = RaceSequenceManager::instance();
  return race ? race->current() : RaceSequence::LOAD;
}

// The button's rectangle holds the point; a button that is not shown still owns its place, so
// a key mapped to it never falls through to the brake half.
bool Covers(const Ref<TouchButton>& button, Vector2 point) {
  return button && ui::RectOf(button->gameObject()).ContainsScreenPoint(point);
}

void MoveTo(TouchButton* button, Vector2 screenPoint) {
  if (button) ui::RectOf(button->gameObject()).SetScreenPosition(screenPoint);
}

// A NaN or infinite reading counts as a released pedal or an assist that is off.
float Finite01(float v) { return std::isfinite(v) ? Mathf::Clamp01(v) : 0.0f; }

}  // namespace

// Looked up on first use, so it does not matter whether OnEnable or Start asks first.
VehicleSettings& MobileButtons::vehicleSettings() {
  if (!vehicleSettingsInstance) vehicleSettingsInstance = &VehicleSettings::Get();
  return *vehicleSettingsInstance;
}

void MobileButtons::Start() {
  if (RaceSequenceManager* race = RaceSequenceManager::instance()) {
    countdown_ = race->onCountdownEvent.Subscribe([this] { DisplayButtons(); });
    drive_ = race->onDriveEvent.Subscribe([this] { HideButtons(); });
  }
  if (vehicleSettings().controllerType == VehicleSettings::ControllerType::Mobile) {
    if (accelButton) orgAccelButtonPos = ui::RectOf(accelButton->gameObject()).screenPosition();
    if (brakeButton) orgBrakeButtonPos = ui::RectOf(brakeButton->gameObject()).screenPosition();
    // Starts with the one-second wait of WatchFrameRate already served, so the first drop from the
    // top quality level set below can come as soon as frames are slow.
    lastQualityChange = 1;
    QualitySettings::SetQualityLevel(static_cast<int>(QualitySettings::names().size()) - 1);
  }
}

void MobileButtons::OnEnable() {
  spawned_ = vehicleSettings().onPlayerSpawned.Subscribe([this](CarController& car) {
    if (!car.externalController) GetVehicles();
  });
  // Cars that spawned before the subscription raised no event here, so they are collected at once.
  GetVehicles();
}

void MobileButtons::OnDisable() { spawned_.Unsubscribe(); }

// Collects every car, opponents included; FixedUpdate picks out the ones the player may drive and
// skips references whose car is gone.
void MobileButtons::GetVehicles() {
  carControllers.clear();
  for (CarController* car : GameObject::FindObjectsOfType<CarController>()) carControllers.emplace_back(car);
}

// Puts the pedals back on their anchors, since PressZones leaves them wherever a finger last was.
void MobileButtons::DisplayButtons() {
  shouldDisplay = true;
  if (accelButton && accelPosition) MoveTo(accelButton.get(), ui::RectOf(*accelPosition).screenPosition());
  if (brakeButton && brakePosition) MoveTo(brakeButton.get(), ui::RectOf(*brakePosition).screenPosition());
}

void MobileButtons::HideButtons() { shouldDisplay = false; }

void MobileButtons::SetControlMode(int controlIndex) {
  if (PlayerData* profile = PlayerData::instance()) profile->SetControlMode(controlIndex);
}

void MobileButtons::ChangeCamera() {
  ChaseCamera* camera = vehicleSettings().activePlayerCamera.get();
  if (!camera) return;
  // The count runs 0, 1, 2 and back to 0; the step that wraps also restores the TPS mode.
  camera->cameraSwitchCount += 1;
  if (camera->cameraSwitchCount > 2) {
    camera->cameraSwitchCount = 0;
    camera->cameraMode = ChaseCamera::CameraMode::TPS;
  }
  SetCameraView(*camera, camera->cameraSwitchCount);
}

void MobileButtons::TogglePause() {
  if (RaceSequenceManager* race = RaceSequenceManager::instance()) race->TogglePause();
}

void MobileButtons::Pause() {
  if (RaceSequenceManager* race = RaceSequenceManager::instance()) race->PauseGame();
}

void MobileButtons::Unpause() {
  if (RaceSequenceManager* race = RaceSequenceManager::instance()) race->ResumeGame();
}

void MobileButtons::ReloadRace() {
  if (RaceSequenceManager* race = RaceSequenceManager::instance()) race->ReloadRace();
}

void MobileButtons::BackToGarage() {
  // Leaving from a paused race finds the time scale at 0, which must not carry over into the
  // garage.
  Time::SetTimeScale(1);
  if (GameManager* gm = GameManager::instance()) gm->LoadGarageSceneWithFader();
}

void MobileButtons::RaceKeys() {
  RaceSequenceManager* race = RaceSequenceManager::instance();
  if (!race) return;
  const RaceSequence state = race->current();
  const bool racing = state == RaceSequence::COUNTDOWN || state == RaceSequence::DRIVE;
  UIDashboardDisplay* hud = UIDashboardDisplay::Find();
  // The first race's choice of controls pauses the game itself and waits for its answer.
  const bool choosing = hud && Shown(hud->oneTimeControlPanel);
  if (racing && !choosing &&
      (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::P) ||
       Input::GetKeyDown(KeyCode::GamepadStart))) {
    // The time scale itself is the paused flag, so the same key pauses and resumes.
    if (Time::timeScale() == 0)
      race->ResumeGame();
    else
      race->PauseGame();
  }
  if (state == RaceSequence::DRIVE && Time::timeScale() > 0 &&
      (Input::GetKeyDown(KeyCode::R) || Input::GetKeyDown(KeyCode::GamepadY)))
    race->onPlayerResetRequest.Invoke();
}

void MobileButtons::Update() {
  // Comes before the early return for the pause panel, otherwise the key that opened the panel
  // could not close it.
  RaceKeys();
  UIDashboardDisplay* hud = UIDashboardDisplay::Find();
  if (hud && Shown(hud->pausePanel)) return;
  // The pedal objects stay active and only their images are hidden further down, so an invisible
  // pedal still takes presses.
  for (TouchButton* b : {accelButton.get(), brakeButton.get()})
    if (b && !b->gameObject().activeSelf()) b->gameObject().SetActive(true);
  SetShown(pauseButton, Time::timeScale() > 0 && State() != RaceSequence::RESULTS);
  // Has to run before the ShowImage calls, which read the pressing flags it sets for this frame.
  if (State() > RaceSequence::COUNTDOWN) PressZones();
  gasInput = accelButton ? accelButton->input : 0.0f;
  brakeInput = brakeButton ? brakeButton->input : 0.0f;
  if (State() > RaceSequence::SPAWN) WatchFrameRate();
  ShowImage(accelButton.get(), (accelButton && accelButton->pressing) || shouldDisplay);
  ShowImage(brakeButton.get(), (brakeButton && brakeButton->pressing) || shouldDisplay);
}

// Clears the flags and rebuilds them from the current touches, so a finger that lifts or slides
// off releases its control. A touch goes to the first match: left button, right button, visible
// wheel, then the pedal of its screen half.
void MobileButtons::PressZones() {
  for (TouchButton* b : {accelButton.get(), brakeButton.get(), leftButton.get(), rightButton.get()})
    if (b) b->pressing = false;
  const float width = static_cast<float>(Input::screenWidth());
  const float height = static_cast<float>(Input::screenHeight());
  const bool wheelShown = wheel && wheel->gameObject().activeInHierarchy();
  for (const Touch& t : Input::touches()) {
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
    if (t.position.y >= 0.8f * height) continue;  // the top fifth is left to the other buttons
    // The player's steering controls keep their fingers.
    if (Covers(leftButton, t.position)) {
      leftButton->pressing = true;
      continue;
    }
    if (Covers(rightButton, t.position)) {
      rightButton->pressing = true;
      continue;
    }
    if (wheelShown && ui::RectOf(wheel->gameObject()).ContainsScreenPoint(t.position)) continue;
    // On a screen 2000 wide x = 999 brakes and x = 1000 accelerates; the pedal then moves under
    // the finger.
    TouchButton* pressed = t.position.x < 0.5f * width ? brakeButton.get() : accelButton.get();
    if (!pressed) continue;
    pressed->pressing = true;
    MoveTo(pressed, t.position);
  }
}

void MobileButtons::WatchFrameRate() {
  lastQualityChange += Time::deltaTime();
  // A smoothed frame time of 0.05 s is 20 frames a second. Resetting the counter after a drop
  // leaves a second for the new level to show its effect before the next one.
  if (lastQualityChange >= 1.0f && Time::smoothDeltaTime() >= 0.05f) {
    QualitySettings::DecreaseLevel();
    lastQualityChange = 0;
  }
}

void MobileButtons::ShowImage(TouchButton* button, bool shown) {
  if (!button) return;
  if (auto* image = button->GetComponent<ui::Image>()) image->SetEnabled(shown);
}

float MobileButtons::AutomaticSteering(const Transform& car, Vector3 roadAhead) {
  return heading::SteerTowards(car.forward(), roadAhead);
}

float MobileButtons::RoadSteering(CarController& car) {
  auto* player = car.GetComponent<PlayerCarController>();
  RaceTrackManager* track = RaceTrackManager::instance();
  if (!player || !track || player->GetCurrentTarget() < 0) return 0;
  const Vector3 position = car.transform().position();
  // The last argument grows with speed but not below 5: a speed of 100 gives 20, and anything
  // under 25 gives 5. The result is an offset from the car, which is why the marker below adds it
  // to the position.
  const Vector3 v = track->SimpleRoadAhead(player->GetCurrentTarget(), position, Mathf::Max(5.0f, car.speed() / 5.0f));
  if (ShowRoadAhead) ShowRoadAhead->transform().SetPosition(position + v);
  return AutomaticSteering(car.transform(), v);
}

float MobileButtons::DesktopSteering(CarController& car) {
  if (Input::activeDevice() == InputDevice::Gamepad) {
    // Returning to the keyboard then starts from a centred wheel, not from an old key press.
    keyboardSteering.Reset();
    return PadSteering(Input::GetAxis(PadAxis::LeftX));
  }
  // Left and right held together cancel out, and the wheel returns to the centre.
  const int direction = (DrivingKeyHeld("right") ? 1 : 0) - (DrivingKeyHeld("left") ? 1 : 0);
  return keyboardSteering.Step(direction, car.speed(), Time::fixedDeltaTime());
}

float MobileButtons::Steering(CarController& car, int controlMode) {
  steeredByRoad_ = false;
  // Both desktop kinds end up here, and the device in use, not the stored kind, decides between
  // stick and keys.
  if (IsDesktopMode(static_cast<VehicleSettings::MobileController>(controlMode))) return DesktopSteering(car);
  if (controlMode == kTiltControl) {
    gyroInput = Input::acceleration().x * vehicleSettings().tiltSensitivity;
    return std::isfinite(gyroInput) ? Mathf::Clamp(gyroInput, -1.0f, 1.0f) : 0.0f;
  }
  // Visible controls add their analogue input, while a key or a press on a hidden button adds a
  // full 1. A visible left button at 0.4 with the left key held sums to -1.4 and is clamped to -1.
  float own = 0;
  if (leftButton && leftButton->gameObject().activeInHierarchy()) own -= leftButton->input;
  if (rightButton && rightButton->gameObject().activeInHierarchy()) own += rightButton->input;
  if (wheel && wheel->gameObject().activeInHierarchy()) own += wheel->input;
  // Keys reach the steering buttons even where the chosen kind hides them.
  auto hiddenPressed = [](const Ref<TouchButton>& b, std::string_view action) {
    return (b && !b->gameObject().activeInHierarchy() && b->pressing) || DrivingKeyHeld(action);
  };
  if (hiddenPressed(leftButton, "left")) own -= 1;
  if (hiddenPressed(rightButton, "right")) own += 1;
  // Below this threshold the player counts as hands-off and the road steers, which also happens
  // when left and right cancel out. The flag set next tells ApplyAssists that road steering is
  // already in.
  if (Mathf::Abs(own) > 0.01f) return Mathf::Clamp(own, -1.0f, 1.0f);
  steeredByRoad_ = true;
  return RoadSteering(car);
}

void MobileButtons::ApplyAssists(CarController& car, bool selfSteering) {
  auto* player = car.GetComponent<PlayerCarController>();
  if (!player) return;
  const float steerWeight = Finite01(player->assistSteerStrength);
  // A blend by weight: own steering 0.2, road steering 0.6 and strength 0.5 give 0.4.
  if (steerWeight > 0 && !selfSteering) car.steerInput = Mathf::Lerp(car.steerInput, RoadSteering(car), steerWeight);
  const float brakeWeight = Finite01(player->assistBrakeStrength);
  AICarController* advisor = car.GetComponent<AICarController>();
  if (brakeWeight <= 0) return;
  if (!advisor) {
    // The computer driver rides along without driving, to say how fast the road ahead allows.
    advisor = car.gameObject().AddComponent<AICarController>();
    advisor->assist = true;
    // A new advisor has not worked out a speed yet, so braking help begins with a later step.
    return;
  }
  if (!advisor->assist) return;  // the developer switch hands the car to it instead
  // Only braking: above the computer driver's aimed speed the brakes come on with the assist's
  // weight, full at 20 km/h over, and the throttle eases off as much.
  const float over = Mathf::Clamp01((car.speed() - advisor->targetSpeed() * AICarController::aimFactor()) / 20.0f);
  car.brakeInput = Mathf::Max(car.brakeInput, brakeWeight * over);
  car.throttleInput *= 1.0f - brakeWeight * over;
}

void MobileButtons::FixedUpdate() {
  const RaceSequence state = State();
  if (state <= RaceSequence::COUNTDOWN) return;
  // The profile keeps the choice; without one (a test scene) the vehicle settings' kind stands.
  PlayerData* profile = PlayerData::instance();
  // Worked out anew each step, so a changed setting or, with no stored choice, a change of device
  // takes effect at once.
  const int controlMode = static_cast<int>(EffectiveControlMode(
      profile ? profile->GetInt("ControlMode", 0) : static_cast<int>(vehicleSettings().mobileController)));
  const bool desktop = IsDesktopMode(static_cast<VehicleSettings::MobileController>(controlMode));
  const bool pad = Input::activeDevice() == InputDevice::Gamepad;
  for (const Ref<CarController>& ref : carControllers) {
    CarController* car = ref.get();
    if (!car || !car->canControl || car->externalController || !car->GetComponent<PlayerCarController>()) continue;
    // Keys and the pad drive the pedals in every kind; the touch zones add to them.
    float throttle = Finite01(gasInput), brake = Finite01(brakeInput), handbrake = 0;
    if (DrivingKeyHeld("throttle")) throttle = 1;
    if (DrivingKeyHeld("brake")) brake = 1;
    if (DrivingKeyHeld("handbrake")) handbrake = 1;
    // A face button means full pedal, otherwise the trigger's travel counts; taking the larger
    // value keeps a key or touch from being weakened by an idle trigger.
    if (pad) {
      throttle = Mathf::Max(throttle,
                            Input::GetKey(KeyCode::GamepadA) ? 1.0f : Finite01(Input::GetAxis(PadAxis::RightTrigger)));
      brake =
          Mathf::Max(brake, Input::GetKey(KeyCode::GamepadB) ? 1.0f : Finite01(Input::GetAxis(PadAxis::LeftTrigger)));
      if (Input::GetKey(KeyCode::GamepadX)) handbrake = 1;
    }
    // The order matters from here on: ApplyAssists adjusts the inputs already written to the car,
    // and the RESULTS case comes last so that it overrides both pedals.
    car->throttleInput = throttle;
    car->brakeInput = brake;
    car->handbrakeInput = handbrake;
    car->steerInput = Steering(*car, controlMode);
    ApplyAssists(*car, steeredByRoad_);
    if (state == RaceSequence::RESULTS) {
      car->throttleInput = 0;
      // Full brake until the car has all but stopped, then released.
      car->brakeInput = car->speed() > 0.05f ? 1.0f : 0.0f;
      vehicleSettings().autoReverse = false;
    }
  }
}

// Builds the controls under the canvas but puts the MobileButtons component on the HUD object, and
// returns it with its controls already assigned.
MobileButtons* BuildMobileButtons(GameObject& hud, ui::Canvas& canvas) {
  GameObject* root = ui::CreateUIObject("Driving Controls", &canvas.gameObject());
  ui::RectOf(*root).Stretch();
  // Centred on a fraction of the screen, `size` reference units big, drawn faintly.
  auto control = [root](const char* name, Vector2 at, Vector2 size) {
    GameObject* go = ui::CreateUIObject(name, root);
    ui::RectTransform& rt = ui::RectOf(*go);
    // Both anchors on one point make sizeDelta the control's actual size, whatever the screen's
    // shape.
    rt.SetAnchors(at, at);
    rt.sizeDelta = size;
    go->AddComponent<ui::Image>()->color = {1, 1, 1, 0.35f};
    return go;
  };
  auto* buttons = hud.AddComponent<MobileButtons>();
  buttons->brakeButton = control("Brake", {0.10f, 0.18f}, {150, 150})->AddComponent<TouchButton>();
  buttons->accelButton = control("Throttle", {0.90f, 0.18f}, {150, 220})->AddComponent<TouchButton>();
  buttons->leftButton = control("Left", {0.22f, 0.18f}, {120, 150})->AddComponent<TouchButton>();
  buttons->rightButton = control("Right", {0.34f, 0.18f}, {120, 150})->AddComponent<TouchButton>();
  GameObject* wheelObject = control("Steering Wheel", {0.25f, 0.30f}, {260, 260});
  buttons->wheel = wheelObject->AddComponent<SteeringWheel>();
  // The player's steering sensitivity, as the settings store it.
  PlayerData* profile = PlayerData::instance();
  buttons->wheel->multiplier = profile ? profile->GetFloat(profile_keys::kSteeringWheelSensi, 1.5f)
                                       : VehicleSettings::Get().steeringWheelSensitivity;
  // The anchors repeat the pedals' screen fractions because DisplayButtons reads the home
  // positions from them; move a pedal and its anchor together.
  buttons->accelPosition = control("Throttle Anchor", {0.90f, 0.18f}, {1, 1});
  buttons->brakePosition = control("Brake Anchor", {0.10f, 0.18f}, {1, 1});
  // Only the chosen kind of steering shows: buttons for the touch screen, the wheel for the
  // steering wheel, neither for tilt.
  const auto kind = VehicleSettings::Get().mobileController;
  wheelObject->SetActive(kind == VehicleSettings::MobileController::SteeringWheel);
  buttons->leftButton->gameObject().SetActive(kind == VehicleSettings::MobileController::TouchScreen);
  buttons->rightButton->gameObject().SetActive(kind == VehicleSettings::MobileController::TouchScreen);
  root->AddComponent<ControlsHelp>();
  return buttons;
}

}  // namespace kestrova
