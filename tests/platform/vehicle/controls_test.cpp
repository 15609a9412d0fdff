#include <gtest/gtest.h>

#include "platform/ui.h"
#include "tests/platform/vehicle/vehicle_fixture.h"

namespace kestrova {
namespace {

using testing::DrivingScene;

// The driving controls on a canvas, with an event system to turn touches into presses.
struct ControlsScene : DrivingScene {
  ui::Canvas* canvas = ui::CreateCanvas("HUD");
  ui::EventSystem* events = GameObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
  TouchController* controls = nullptr;
  // `mobile`: the stored mobile controller kind the controls are laid out for.
  explicit ControlsScene(int mobile = 1) {
    VehicleSettings::Get().SetMobileController(mobile);
    controls = CreateTouchControls(*canvas);
  }
  static Vector2 Centre(Component& c) { return ui::RectOf(c.gameObject()).screenRect().center(); }
};

TEST(TouchControls, ButtonInputRampsWithSensitivity) {
  struct Case {
    float sensitivity;
    int framesToFull;
  };
  for (Case c : {Case{1, 20}, Case{2, 10}}) {
    ControlsScene s;
    VehicleSettings::Get().touchSensitivity = c.sensitivity;
    TouchButton& gas = *s.controls->gas;
    s.world.input().TouchDown(0, ControlsScene::Centre(gas));
    s.world.Step(c.framesToFull - 1, 1.0f / 60);
    EXPECT_TRUE(gas.pressing);
    EXPECT_LT(gas.input, 1.0f);
    s.world.Step(1, 1.0f / 60);
    EXPECT_FLOAT_EQ(gas.input, 1.0f);
    s.world.input().TouchUp(0);
    s.world.Step(30, 1.0f / 60);
    EXPECT_FALSE(gas.pressing);
    EXPECT_FLOAT_EQ(gas.input, 0.0f);
  }
}

TEST(TouchControls, ScriptedTouchesPressTheButtonsUnderThem) {
  // Two fingers: one on the gas, one on the right button; then a finger on the gas slides
  // off it and is still holding it, as a thumb on a screen does, until it lifts.
  ControlsScene s;
  CarController* car = CreateCar(TuningForCar("default"), {0, 0, 0});
  s.world.input().TouchDown(0, ControlsScene::Centre(*s.controls->gas));
  s.world.input().TouchDown(1, ControlsScene::Centre(*s.controls->right));
  s.world.Step(30, 1.0f / 60);
  EXPECT_TRUE(s.controls->gas->pressing);
  EXPECT_TRUE(s.controls->right->pressing);
  EXPECT_FALSE(s.controls->brake->pressing);
  EXPECT_FALSE(s.controls->left->pressing);
  EXPECT_GT(car->throttleInput, 0.9f);
  EXPECT_GT(car->steerInput, 0.9f);
  s.world.input().TouchUp(1);
  s.world.input().TouchMove(0, {640, 360});
  s.world.Step(30, 1.0f / 60);
  EXPECT_TRUE(s.controls->gas->pressing);
  EXPECT_FALSE(s.controls->right->pressing);
  EXPECT_NEAR(car->steerInput, 0, 1e-4f);
  s.world.input().TouchUp(0);
  s.world.Step(30, 1.0f / 60);
  EXPECT_FALSE(s.controls->gas->pressing);
  EXPECT_NEAR(car->throttleInput, 0, 1e-4f);
  // A touch on empty screen presses nothing.
  s.world.input().TouchDown(2, {640, 600});
  s.world.Step(5, 1.0f / 60);
  for (TouchButton* b : {s.controls->gas.get(), s.controls->brake.get(), s.controls->handbrake.get()})
    EXPECT_FALSE(b->pressing) << b->gameObject().name;
}

TEST(TouchControls, WheelTurnsWithTheFingerAndReturns) {
  ControlsScene s(3);
  SteeringWheel& wheel = *s.controls->wheel;
  ASSERT_TRUE(wheel.gameObject().activeInHierarchy());
  EXPECT_FALSE(s.controls->left->gameObject().activeInHierarchy());
  wheel.maximumSteeringAngle = 180;
  const Vector2 c = wheel.center();
  const float r = wheel.radius() * 0.8f;
  s.world.input().TouchDown(3, {c.x, c.y + r});  // top of the wheel
  s.world.Step(1);
  EXPECT_TRUE(wheel.held());
  s.world.input().TouchMove(3, {c.x + r, c.y});  // a quarter turn clockwise
  s.world.Step(1);
  EXPECT_NEAR(wheel.wheelAngle, 90, 0.5f);
  EXPECT_NEAR(wheel.input, 0.5f, 0.01f);
  s.world.input().TouchUp(3);
  s.world.Step(60);
  EXPECT_FALSE(wheel.held());
  EXPECT_FLOAT_EQ(wheel.input, 0);
  // A press in the rectangle's corner, outside the round wheel, does not grab it.
  const Rect rect = ui::RectOf(wheel.gameObject()).screenRect();
  s.world.input().TouchDown(4, {rect.xMin() + 2, rect.yMin() + 2});
  s.world.Step(1);
  EXPECT_FALSE(wheel.held());
}

TEST(TouchControls, ControllerFeedsOnlyCarsThePlayerDrives) {
  ControlsScene s;
  CarController* player = CreateCar(TuningForCar("default"), {0, 0.3f, 0}, {}, "P");
  CarController* ai = CreateCar(TuningForCar("default"), {10, 0.3f, 0}, {}, "AI");
  ai->externalController = true;
  s.controls->gas->pressing = true;  // as a keyboard mapping would
  VehicleSettings::Get().SetMobileController(2);
  s.world.input().SetAcceleration({0.4f, 0, -1});  // read by the frame's input, after its fixed steps
  s.world.Step(30);
  EXPECT_GT(player->throttleInput, 0.5f);
  EXPECT_NEAR(player->steerInput, 0.6f, 1e-4f);
  EXPECT_EQ(ai->throttleInput, 0);
}

TEST(ChaseCamera, FollowsBehindAndSwitchesToTheHood) {
  DrivingScene s;
  CarController* car = CreateCar(TuningForCar("default"), {0, 0.3f, 0});
  auto* cam = GameObject::Create("Camera")->AddComponent<ChaseCamera>();
  VehicleSettings::Get().SetActivePlayerCamera(cam);
  VehicleSettings::Get().SetActivePlayerVehicle(car);
  cam->SetCurrentRotation();
  s.world.Step(10);
  EXPECT_NEAR(cam->transform().position().z, car->transform().position().z - 5.8f, 0.1f);
  cam->ChangeCamera();
  EXPECT_EQ(cam->cameraMode, ChaseCamera::CameraMode::FPS);
  s.world.Step(1);
  EXPECT_NEAR(Vector3::Distance(cam->transform().position(), car->hoodCamera->transform().position()), 0, 1e-3f);
  cam->hoodViewAllowed = false;
  cam->ChangeCamera();
  cam->ChangeCamera();
  EXPECT_EQ(cam->cameraMode, ChaseCamera::CameraMode::TPS);
}

}  // namespace
}  // namespace kestrova
