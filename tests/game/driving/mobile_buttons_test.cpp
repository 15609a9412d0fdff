// The race screen's driving input: the touch zones, the steering per control kind, the stop
// after the finish, the pause button and the frame-rate watchdog.
#include <gtest/gtest.h>

#include "game/driving/controls_help.h"
#include "game/driving/desktop_driving.h"
#include "game/driving/mobile_buttons.h"
#include "game/driving/player_car_controller.h"
#include "platform/input/key_names.h"
#include "platform/rendering.h"
#include "tests/game/ai/drivers_fixture.h"

namespace kestrova {
namespace {

using testing::DriversWorld;

// The player's car on a circle with the race screen's controls, in the drive.
struct RaceScreen {
  DriversWorld w;
  CarController* car = nullptr;
  MobileButtons* buttons = nullptr;

  // Touch positions in the tests are pixels of the 1280 x 720 screen set here. The car is made the
  // active player vehicle before the buttons are built, and two steps run before the drive starts.
  explicit RaceScreen(VehicleSettings::MobileController kind = VehicleSettings::MobileController::TouchScreen) {
    VehicleSettings::Get().mobileController = kind;
    w.world.input().SetScreen(1280, 720);
    w.BuildTrack(testing::CircleChain(80, 40, 80));
    // End interface -1 and 99 laps keep the finish out of the way, so a test that needs the
    // results sets that sequence itself.
    w.StartSession(ChallengeType::TEST_DRIVE, 0, -1, 99);
    car = w.SpawnCar(0, 0, false, "Player");
    car->gameObject().AddComponent<PlayerCarController>();
    VehicleSettings::Get().SetActivePlayerVehicle(car);
    GameObject* canvasObject = ui::CreateUIObject("HUD");
    auto* canvas = canvasObject->AddComponent<ui::Canvas>();
    buttons = BuildMobileButtons(*canvasObject, *canvas);
    w.Steps(2);
    w.Drive();
  }
};

TEST(MobileButtons, LowerHalvesPressBrakeAndThrottleAndTheTopFifthNothing) {
  RaceScreen s;
  s.w.world.input().TouchDown(0, {200, 100});
  s.w.world.input().TouchDown(1, {1100, 300});
  // Screen y grows upwards: the top fifth begins at 0.8 * 720 = 576, while the other two fingers
  // are below the middle at 360.
  s.w.world.input().TouchDown(2, {1100, 650});  // top fifth
  s.w.Steps(1);
  EXPECT_TRUE(s.buttons->brakeButton->pressing);
  EXPECT_TRUE(s.buttons->accelButton->pressing);
  // The pressed button's image moves under the finger.
  EXPECT_LT(Vector2::Distance(ui::RectOf(s.buttons->accelButton->gameObject()).screenPosition(), {1100, 300}), 1.0f);
  // Finger 2 stays down. While finger 1 held the throttle its effect could not be told apart, so
  // only after this release does a free throttle button prove that the top fifth is dead.
  s.w.world.input().TouchUp(0);
  s.w.world.input().TouchUp(1);
  s.w.Steps(2);
  EXPECT_FALSE(s.buttons->brakeButton->pressing);
  EXPECT_FALSE(s.buttons->accelButton->pressing) << "a finger in the top fifth presses nothing";
}

TEST(MobileButtons, HeldThrottleDrivesTheCarAndASteeringButtonIsNotTheBrake) {
  RaceScreen s;
  s.w.world.input().TouchDown(0, {1150, 130});
  s.w.Steps(60);
  EXPECT_GT(s.car->throttleInput, 0.9f);
  EXPECT_GT(s.car->speed(), 10.0f);
  // A finger on the left steering button (where the Left key's zone lies) steers, not brakes.
  s.w.world.input().TouchDown(1, {0.22f * 1280, 0.18f * 720});
  // The second finger is at about (282, 130), in the lower left like the braking finger of the
  // test above. The steering button has to win there, and the throttle finger is still held.
  s.w.Steps(30);
  EXPECT_FALSE(s.buttons->brakeButton->pressing);
  EXPECT_LT(s.car->steerInput, -0.5f);
}

TEST(MobileButtons, SteeringFollowsTheRoadExceptWithTilt) {
  struct Case {
    int stored;
    bool tilt;
  };
  // The stored kind goes straight to Steering(), so the screen itself can keep its default kind in
  // all four cases.
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, false}}) {
    RaceScreen s;
    s.w.world.input().SetAcceleration({0.4f, 0, -0.9f});
    s.w.Steps(1);
    // Only the sideways part of the acceleration enters the expected tilt steering. For the other
    // kinds the test asks just that the result differs from this value.
    const float tilt = 0.4f * VehicleSettings::Get().tiltSensitivity;
    const float steer = s.buttons->Steering(*s.car, c.stored);
    if (c.tilt)
      EXPECT_NEAR(steer, tilt, 1e-4f);
    else
      EXPECT_NE(steer, Mathf::Clamp(tilt, -1.0f, 1.0f)) << "kind " << c.stored << " steers along the road";
  }
}

TEST(MobileButtons, ScriptedKeysDriveTheCarInEveryKind) {
  using MC = VehicleSettings::MobileController;
  // The pad is left out here because its stick and trigger have a test of their own below.
  for (MC kind : {MC::TouchScreen, MC::Gyro, MC::Keyboard}) {
    RaceScreen s(kind);
    s.w.world.input().KeyDown(KeyCode::UpArrow);
    s.w.Steps(60);
    EXPECT_EQ(s.car->throttleInput, 1.0f) << static_cast<int>(kind);
    EXPECT_GT(s.car->speed(), 10.0f) << static_cast<int>(kind);
    // The throttle key goes up before S goes down, so the zero throttle comes from the release and
    // the full brake from S alone.
    s.w.world.input().KeyUp(KeyCode::UpArrow);
    s.w.world.input().KeyDown(KeyCode::S);
    s.w.Steps(2);
    EXPECT_EQ(s.car->throttleInput, 0.0f);
    EXPECT_EQ(s.car->brakeInput, 1.0f) << static_cast<int>(kind);
  }
}

TEST(MobileButtons, TheKeyboardTurnsTheWheelAndTheCarNeverSteersItself) {
  RaceScreen s(VehicleSettings::MobileController::Keyboard);
  ScriptedInput& keys = s.w.world.input();
  keys.KeyDown(KeyCode::UpArrow);
  s.w.Steps(50);
  // On the circle the road bends all the time: without a steering key the wheel stays straight.
  EXPECT_EQ(s.car->steerInput, 0.0f);
  // Asked directly, the road steering is well above zero at this spot. That shows the straight
  // wheel comes from the keyboard kind and not from a straight piece of road.
  EXPECT_GT(s.buttons->RoadSteering(*s.car), 0.1f);
  keys.KeyDown(KeyCode::RightArrow);
  // The wheel eases over while the key is held: 5 steps must give between 0.1 and 0.4, and 50 more
  // must pass 0.4 without reaching full lock.
  s.w.Steps(5);
  const float tapped = s.car->steerInput;
  EXPECT_GT(tapped, 0.1f);
  EXPECT_LT(tapped, 0.4f) << "a short press is a small correction";
  s.w.Steps(50);
  const float held = s.car->steerInput;
  EXPECT_GT(held, 0.4f);
  EXPECT_LT(held, 1.0f) << "at speed the lock narrows";
  keys.KeyUp(KeyCode::RightArrow);
  s.w.Steps(25);
  EXPECT_EQ(s.car->steerInput, 0.0f) << "released, the wheel comes back to the centre";
  // The steering assist only corrects: half the road's steering with the assist at 0.5.
  s.car->GetComponent<PlayerCarController>()->assistSteerStrength = 0.5f;
  // No key is held now, so the assist is the only source of steering: a road steering of 0.3 would
  // give 0.15. The tolerance is needed because RoadSteering() is read after the step, when the car
  // has already moved on.
  s.w.Steps(1);
  EXPECT_NEAR(s.car->steerInput, 0.5f * s.buttons->RoadSteering(*s.car), 0.05f);
}

TEST(MobileButtons, APadStickSteersPastItsDeadZone) {
  RaceScreen s(VehicleSettings::MobileController::Gamepad);
  ScriptedInput& pad = s.w.world.input();
  struct Case {
    float stick, steer;
  };
  pad.SetAxis(PadAxis::RightTrigger, 0.7f);  // past half way: the pad drives
  // Beyond the dead zone of 0.12 the rest of the travel is stretched to the full range: 0.6 gives
  // 0.48 / 0.88 = 0.545, and full travel still gives 0.88 / 0.88 = 1. Steering therefore starts
  // from zero at the edge instead of jumping, and 0.1 gives nothing.
  for (const Case& c : {Case{0.6f, (0.6f - 0.12f) / 0.88f}, Case{-1, -1}, Case{0.1f, 0}, Case{0, 0}}) {
    pad.SetAxis(PadAxis::LeftX, c.stick);
    s.w.Steps(2);
    EXPECT_NEAR(s.car->steerInput, c.steer, 1e-4f) << c.stick;
    EXPECT_NEAR(s.car->throttleInput, 0.7f, 1e-4f);
  }
}

TEST(MobileButtons, EscapeOrPPausesAndResumesAndRAsksForTheRoad) {
  RaceScreen s(VehicleSettings::MobileController::Keyboard);
  int asked = 0;
  Subscription counting = s.w.race->onPlayerResetRequest.Subscribe([&] { ++asked; });
  // Each key has to work both ways. The second press is made with the time scale at 0, so the keys
  // must still be read while game time stands still.
  for (KeyCode key : {KeyCode::Escape, KeyCode::P, KeyCode::GamepadStart}) {
    s.w.world.input().PressKey(key);
    s.w.Steps(2);
    EXPECT_EQ(Time::timeScale(), 0.0f) << KeyName(key);
    s.w.world.input().PressKey(key);
    s.w.Steps(2);
    EXPECT_EQ(Time::timeScale(), 1.0f) << KeyName(key);
  }
  // The count is checked only once, at the end: exactly 1 means that R asks once per press and
  // that the pause keys before it asked for nothing.
  s.w.world.input().PressKey(KeyCode::R);
  s.w.Steps(2);
  EXPECT_EQ(asked, 1);
}

TEST(DesktopControls, WithoutAStoredKindTheDeviceUsedLastDecides) {
  using MC = VehicleSettings::MobileController;
  testing::TestWorld world;
  struct Case {
    int stored;
    InputDevice device;
    MC mode;
  };
  // Stored 0 and -1 leave the choice to the device. Stored 2 and 5 name a kind, which wins
  // although the keyboard was used last.
  for (const Case& c : {Case{0, InputDevice::KeyboardMouse, MC::Keyboard}, Case{-1, InputDevice::Gamepad, MC::Gamepad},
                        Case{0, InputDevice::Touch, MC::TouchScreen}, Case{2, InputDevice::KeyboardMouse, MC::Gyro},
                        Case{5, InputDevice::KeyboardMouse, MC::Gamepad}}) {
    Input::Get().SetActiveDevice(c.device);
    EXPECT_EQ(EffectiveControlMode(c.stored), c.mode) << c.stored;
  }
}

TEST(MobileButtons, AutomaticSteeringFromTheHeadingError) {
  testing::TestWorld world;
  Transform& t = GameObject::Create("Car")->transform();
  // A direction 10 m long, turned from straight ahead about the up axis; positive degrees are to
  // the right.
  auto ahead = [](float degrees) { return Quaternion::AngleAxis(degrees, Vector3::up()) * Vector3{0, 0, 10}; };
  EXPECT_NEAR(MobileButtons::AutomaticSteering(t, ahead(0)), 0, 1e-5f);
  EXPECT_FLOAT_EQ(MobileButtons::AutomaticSteering(t, ahead(10)), 1);
  // Full lock is reached by 10 degrees, yet half of that gives about 0.65 and not 0.5: the
  // response is steeper near the centre.
  EXPECT_NEAR(MobileButtons::AutomaticSteering(t, ahead(5)), 0.65f, 0.01f);
  EXPECT_FLOAT_EQ(MobileButtons::AutomaticSteering(t, ahead(-10)), -1);
}

TEST(MobileButtons, AfterTheFinishTheCarStopsAndDoesNotReverse) {
  RaceScreen s;
  // This finger is never lifted, so the stop in the results has to override a held throttle.
  s.w.world.input().TouchDown(0, {1150, 130});
  s.w.Steps(150);
  ASSERT_GT(s.car->speed(), 20.0f);
  s.w.race->SetCurrent(RaceSequence::RESULTS);
  // Long enough to brake to a stop and stand for a while, so that a brake turning into reverse
  // would show up in the speed and the direction.
  s.w.Steps(400);
  EXPECT_LT(s.car->speed(), 0.5f);
  EXPECT_EQ(s.car->direction(), 1);
  EXPECT_FALSE(VehicleSettings::Get().autoReverse);
}

TEST(MobileButtons, PauseButtonHiddenWhilePausedAndInTheResults) {
  RaceScreen s;
  GameObject* pause = GameObject::Create("Pause");
  s.buttons->pauseButton = pause;
  s.w.Steps(1);
  EXPECT_TRUE(pause->activeSelf());
  // The time scale is set directly, without a pause key, so the button has to follow the time
  // scale itself.
  Time::SetTimeScale(0);
  s.w.Steps(1);
  EXPECT_FALSE(pause->activeSelf());
  Time::SetTimeScale(1);
  s.w.Steps(1);
  EXPECT_TRUE(pause->activeSelf());
  s.w.race->SetCurrent(RaceSequence::RESULTS);
  s.w.Steps(1);
  EXPECT_FALSE(pause->activeSelf());
}

TEST(MobileButtons, SlowFramesLowerTheQualityOncePerSecond) {
  struct Case {
    float frame;
    int drops;
  };
  for (const Case& c : {Case{0.03f, 0}, Case{0.06f, 3}}) {
    RaceScreen s;
    QualitySettings::Reset();
    const int top = QualitySettings::GetQualityLevel();
    // The count is cut down to whole frames: 101 frames of 0.03 s make 3.03 s and 50 frames of
    // 0.06 s make 3 s, room for three drops at one per second.
    s.w.world.Step(static_cast<int>(3.05f / c.frame), c.frame);
    // The level cannot fall by more than it started with: from level 2, three slow seconds still
    // give only two drops.
    EXPECT_EQ(top - QualitySettings::GetQualityLevel(), std::min(c.drops, top)) << c.frame << " s frames";
  }
  // The quality level is shared by the whole process, so it is put back for the tests that follow.
  QualitySettings::Reset();
}

TEST(ControlsHelp, ListsTheBindingsOfTheDeviceInUse) {
  const std::vector<InputBinding> bindings = {{"throttle", InputDevice::KeyboardMouse, {"UpArrow", "W"}},
                                              {"throttle", InputDevice::Gamepad, {"righttrigger"}},
                                              {"brake", InputDevice::KeyboardMouse, {"DownArrow"}},
                                              {"horn", InputDevice::Gamepad, {}}};
  // Keys are joined by commas and actions by line breaks, in the order of the list and with no
  // break at the end. The horn is missing from the pad's text below because its key list is empty.
  EXPECT_EQ(ControlsHelp::Describe(bindings, InputDevice::KeyboardMouse), "throttle: UpArrow, W\nbrake: DownArrow");
  EXPECT_EQ(ControlsHelp::Describe(bindings, InputDevice::Gamepad), "throttle: righttrigger");
  EXPECT_EQ(ControlsHelp::Describe(bindings, InputDevice::Touch), "");
}

}  // namespace
}  // namespace kestrova
