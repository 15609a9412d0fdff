#include <gtest/gtest.h>

#include "tests/platform/vehicle/vehicle_fixture.h"

namespace kestrova {
namespace {

using testing::DrivingScene;

TEST(TouchControls, ButtonInputRampsWithSensitivity) {
  struct Case { float sensitivity; int framesToFull; };
  for (Case c : {Case{1, 20}, Case{2, 10}}) {
    DrivingScene s;
    VehicleSettings::Get().touchSensitivity = c.sensitivity;
    GameObject* hud = GameObject::Create("HUD");
    auto* gas = hud->AddComponent<TouchButton>();
    gas->rect = {1000, 0, 280, 300};
    s.world.input().TouchDown(0, {1100, 100});
    s.world.Step(c.framesToFull - 1, 1.0f / 60);
    EXPECT_LT(gas->input, 1.0f);
    s.world.Step(1, 1.0f / 60);
    EXPECT_FLOAT_EQ(gas->input, 1.0f);
    s.world.input().TouchUp(0);
    s.world.Step(30, 1.0f / 60);
    EXPECT_FLOAT_EQ(gas->input, 0.0f);
  }
}

TEST(TouchControls, WheelTurnsWithTheFingerAndReturns) {
  DrivingScene s;
  auto* wheel = GameObject::Create("Wheel")->AddComponent<SteeringWheel>();
  wheel->center = {300, 300};
  wheel->maximumSteeringAngle = 180;
  s.world.input().TouchDown(3, {300, 400});  // top of the wheel
  s.world.Step(1);
  s.world.input().TouchMove(3, {400, 300});  // a quarter turn clockwise
  s.world.Step(1);
  EXPECT_NEAR(wheel->wheelAngle, 90, 0.5f);
  EXPECT_NEAR(wheel->input, 0.5f, 0.01f);
  s.world.input().TouchUp(3);
  s.world.Step(60);
  EXPECT_FLOAT_EQ(wheel->input, 0);
}

TEST(TouchControls, ControllerFeedsOnlyCarsThePlayerDrives) {
  DrivingScene s;
  CarController* player = CreateCar(TuningForCar("default"), {0, 0.3f, 0}, {}, "P");
  CarController* ai = CreateCar(TuningForCar("default"), {10, 0.3f, 0}, {}, "AI");
  ai->externalController = true;
  GameObject* hud = GameObject::Create("HUD");
  auto* controls = hud->AddComponent<TouchController>();
  controls->gas = hud->AddComponent<TouchButton>();
  controls->gas->detectTouches = false;
  controls->gas->pressing = true;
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
