// The race screen's driving input: the touch zones, the steering per control kind, the stop
// after the finish, the pause button and the frame-rate watchdog.
#include <gtest/gtest.h>

#include "game/driving/controls_help.h"
#include "game/driving/mobile_buttons.h"
#include "game/driving/player_car_controller.h"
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

  // The control kind and the 1280 by 720 screen are set before the controls are built, and the car
  // is active before they look at it in a step. The 99 laps keep a test from reaching the finish
  // by driving, so the results appear only when a test sets them.
  explicit RaceScreen(VehicleSettings::MobileController kind = VehicleSettings::MobileController::TouchScreen) {
    VehicleSettings::Get().mobileController = kind;
    w.world.input().SetScreen(1280, 720);
    w.BuildTrack(testing::CircleChain(80, 40, 80));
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
  // Positions are pixels counted from the bottom left. Heights 100 and 300 lie in the lower half,
  // below 360, with x 200 left of the middle (640) for the brake and 1100 right of it for the
  // throttle. 650 lies above 576, where the top fifth begins.
  s.w.world.input().TouchDown(0, {200, 100});
  s.w.world.input().TouchDown(1, {1100, 300});
  s.w.world.input().TouchDown(2, {1100, 650});  // top fifth
  s.w.Steps(1);
  EXPECT_TRUE(s.buttons->brakeButton->pressing);
  EXPECT_TRUE(s.buttons->accelButton->pressing);
  // The pressed button's image moves under the finger.
  EXPECT_LT(Vector2::Distance(ui::RectOf(s.buttons->accelButton->gameObject()).screenPosition(), {1100, 300}), 1.0f);
  s.w.world.input().TouchUp(0);
  s.w.world.input().TouchUp(1);
  // Finger 2 is still down here, so the released buttons also show that its touch is ignored.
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
  // The finger is at about (282, 130), in the left half where a touch would otherwise brake. The
  // throttle finger stays down meanwhile.
  s.w.Steps(30);
  EXPECT_FALSE(s.buttons->brakeButton->pressing);
  // Negative steering is to the left.
  EXPECT_LT(s.car->steerInput, -0.5f);
}

TEST(MobileButtons, SteeringFollowsTheRoadExceptWithTilt) {
  struct Case {
    int stored;
    bool tilt;
  };
  // Of the four stored control kinds, only 2 steers by tilt.
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, false}}) {
    RaceScreen s;
    s.w.world.input().SetAcceleration({0.4f, 0, -0.9f});
    s.w.Steps(1);
    // Tilt steering is the sideways acceleration times the sensitivity, so a reading of 0.4 should
    // give 0.4 times that setting.
    const float tilt = 0.4f * VehicleSettings::Get().tiltSensitivity;
    const float steer = s.buttons->Steering(*s.car, c.stored);
    if (c.tilt)
      EXPECT_NEAR(steer, tilt, 1e-4f);
    else
      EXPECT_NE(steer, Mathf::Clamp(tilt, -1.0f, 1.0f)) << "kind " << c.stored << " steers along the road";
  }
}

TEST(MobileButtons, AutomaticSteeringFromTheHeadingError) {
  testing::TestWorld world;
  Transform& t = GameObject::Create("Car")->transform();
  // A point 10 units ahead, swung around the vertical by the given angle; that angle is the
  // heading error the steering has to correct.
  auto ahead = [](float degrees) { return Quaternion::AngleAxis(degrees, Vector3::up()) * Vector3{0, 0, 10}; };
  EXPECT_NEAR(MobileButtons::AutomaticSteering(t, ahead(0)), 0, 1e-5f);
  EXPECT_FLOAT_EQ(MobileButtons::AutomaticSteering(t, ahead(10)), 1);
  // Full lock is reached at 10 degrees, but the response is not proportional: half that error
  // already gives about 0.65. The sign follows the side of the error.
  EXPECT_NEAR(MobileButtons::AutomaticSteering(t, ahead(5)), 0.65f, 0.01f);
  EXPECT_FLOAT_EQ(MobileButtons::AutomaticSteering(t, ahead(-10)), -1);
}

TEST(MobileButtons, AfterTheFinishTheCarStopsAndDoesNotReverse) {
  RaceScreen s;
  s.w.world.input().TouchDown(0, {1150, 130});
  s.w.Steps(150);
  ASSERT_GT(s.car->speed(), 20.0f);
  // The throttle finger is never lifted, so the stop has to override the player's input.
  s.w.race->SetCurrent(RaceSequence::RESULTS);
  s.w.Steps(400);
  EXPECT_LT(s.car->speed(), 0.5f);
  // A brake held at standstill must not turn into reverse, which is why automatic reverse has to
  // be off as well.
  EXPECT_EQ(s.car->direction(), 1);
  EXPECT_FALSE(VehicleSettings::Get().autoReverse);
}

TEST(MobileButtons, PauseButtonHiddenWhilePausedAndInTheResults) {
  RaceScreen s;
  GameObject* pause = GameObject::Create("Pause");
  s.buttons->pauseButton = pause;
  s.w.Steps(1);
  EXPECT_TRUE(pause->activeSelf());
  Time::SetTimeScale(0);
  s.w.Steps(1);
  EXPECT_FALSE(pause->activeSelf());
  // Running time again brings the button back, so that the second hiding below comes from the
  // results alone.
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
  // At 0.03 s a frame the quality holds, while at 0.06 s it drops once in each second of the run.
  for (const Case& c : {Case{0.03f, 0}, Case{0.06f, 3}}) {
    RaceScreen s;
    // The previous pass may have lowered the level, so reset it before reading the starting one.
    QualitySettings::Reset();
    const int top = QualitySettings::GetQualityLevel();
    // About three seconds in either case: 3.05 / 0.03 gives 101 frames and 3.05 / 0.06 gives 50.
    s.w.world.Step(static_cast<int>(3.05f / c.frame), c.frame);
    // The level cannot fall below zero, so the expected drop is capped at the starting level.
    EXPECT_EQ(top - QualitySettings::GetQualityLevel(), std::min(c.drops, top)) << c.frame << " s frames";
  }
  QualitySettings::Reset();
}

TEST(ControlsHelp, ListsTheBindingsOfTheDeviceInUse) {
  const std::vector<InputBinding> bindings = {{"throttle", InputDevice::KeyboardMouse, {"UpArrow", "W"}},
                                              {"throttle", InputDevice::Gamepad, {"righttrigger"}},
                                              {"brake", InputDevice::KeyboardMouse, {"DownArrow"}},
                                              {"horn", InputDevice::Gamepad, {}}};
  // One line per action bound on the device, keys joined by commas and no newline after the last.
  // An action with an empty key list, such as "horn", is left out, and a device without bindings
  // gives an empty text.
  EXPECT_EQ(ControlsHelp::Describe(bindings, InputDevice::KeyboardMouse), "throttle: UpArrow, W\nbrake: DownArrow");
  EXPECT_EQ(ControlsHelp::Describe(bindings, InputDevice::Gamepad), "throttle: righttrigger");
  EXPECT_EQ(ControlsHelp::Describe(bindings, InputDevice::Touch), "");
}

}  // namespace
}  // namespace kestrova
