/*
 * Tests the cameras of a race: the views of the chase camera and their storage in the profile, the
 * return from the intro, and the picture taken at the finish. The fixture registers a car and a
 * chase camera with VehicleSettings, where the code under test finds them. State changes of the
 * race sequence then set off the intro and finish cameras, so these need to exist before the state
 * is changed.
 */
#include <gtest/gtest.h>

#include "game/core/profile_keys.h"
#include "game/driving/player_car_controller.h"
#include "game/race/race_cameras.h"
#include "platform/rendering.h"
#include "platform/vehicle.h"
#include "platform/vehicle/car_factory.h"
#include "tests/game/race/race_fixture.h"

namespace kestrova::testing {
namespace {

// The player's chase camera behind a car, with a profile to remember the view.
class RaceCamerasTest : public ::testing::Test {
 protected:
  // Both pointers handed to VehicleSettings are global state. RaceGame resets it when constructed
  // and when destroyed, so they do not carry over into another test.
  void SetUp() override {
    car = CreateCar(VehicleTuning{}, {0, 5, 0});
    GameObject* object = GameObject::Create("Main Camera");
    object->tag = "MainCamera";
    object->AddComponent<Camera>();
    camera = object->AddComponent<ChaseCamera>();
    VehicleSettings::Get().SetActivePlayerCamera(camera);
    VehicleSettings::Get().SetActivePlayerVehicle(car);
  }
  // The default of -1 tells a view that was never stored from a stored view 0.
  int StoredView() { return game.core().profile().GetInt(profile_keys::kCameraMode, -1); }

  RaceGame game;
  CarController* car = nullptr;
  ChaseCamera* camera = nullptr;
};

TEST_F(RaceCamerasTest, TheViewTableAndItsStoredChoice) {
  SetCameraView(*camera, 1);
  EXPECT_FLOAT_EQ(camera->distance, 7.0f);
  EXPECT_FLOAT_EQ(camera->height, 2.4f);
  EXPECT_EQ(StoredView(), 1);
  // No hood camera on this car: the camera takes its own next mode, and 2 is still stored.
  car->hoodCamera.reset();
  SetCameraView(*camera, 2);
  EXPECT_EQ(camera->cameraMode, ChaseCamera::CameraMode::TPS);
  EXPECT_EQ(StoredView(), 2);
  car->hoodCamera = GameObject::Create("Hood");
  SetCameraView(*camera, 2);
  EXPECT_EQ(camera->cameraMode, ChaseCamera::CameraMode::FPS);
}

TEST_F(RaceCamerasTest, TheIntroHandsBackTheStoredViewOrViewZero) {
  game.Select("Q17_Circuit_Race");
  RaceSequenceManager& race = game.Sequence();
  GameObject::Create("IntroCamera")->AddComponent<IntroCamera>();
  // The new intro camera gets a frame to start before COUNTDOWN, the state that turns the chase
  // camera to CINEMATIC.
  game.world().Step(1);
  race.SetCurrent(RaceSequence::COUNTDOWN);
  EXPECT_EQ(camera->cameraMode, ChaseCamera::CameraMode::CINEMATIC);
  // This distance is far from the 5.8 of view zero, so the check below passes only if the view is
  // applied again on exit. Nothing in this test stores a view, hence the fall back to zero.
  camera->distance = 20;
  Animator animator;
  CinematicIntroBehaviour().OnStateExit(animator, AnimatorStateInfo{});
  EXPECT_EQ(camera->cameraMode, ChaseCamera::CameraMode::TPS);
  EXPECT_FLOAT_EQ(camera->distance, 5.8f);
  EXPECT_FLOAT_EQ(camera->height, 1.8f);
}

TEST_F(RaceCamerasTest, TheFinishPhotoIsTwoFramesAndADestroyedDeliveryIsSeenFromThePlayer) {
  struct Case {
    const char* challenge;
    float damage;
    bool fromPlayer;
  };
  // Only the delivery with damage 80 is shot from the player's view. Damage 10, or the same 80 in
  // a circuit race, leaves the finish camera where it was placed.
  for (const Case& c : {Case{"Q17_Coast_Delivery", 80, true}, Case{"Q17_Coast_Delivery", 10, false},
                        Case{"Q17_Circuit_Race", 80, false}}) {
    SCOPED_TRACE(c.challenge + std::to_string(c.damage));
    game.Select(c.challenge);
    // The car outlives each pass, so a controller added earlier is used again instead of adding a
    // second one.
    auto* player = car->gameObject().GetComponent<PlayerCarController>();
    if (!player) player = car->gameObject().AddComponent<PlayerCarController>();
    player->damageTaken = c.damage;
    UIDashboardDisplay& hud = game.Hud();
    RaceSequenceManager& race = game.Sequence();
    GameObject* object = GameObject::Create("FinishCamera");
    // A place well away from the chase camera, so equal positions later can only mean that the
    // finish camera was moved there.
    object->transform().SetPosition({100, 2, 100});
    object->AddComponent<Camera>();
    auto* finish = object->AddComponent<FinishCamera>();
    finish->photoFinish = hud.PhotoFinish;
    game.world().Step(1);
    EXPECT_FALSE(finish->cam->enabled());
    race.SetCurrent(RaceSequence::DRIVE);
    // Set again after the frame and the change to DRIVE, so this is the damage in force when
    // RESULTS is entered.
    player->damageTaken = c.damage;
    // Read with no frame before RESULTS, so the chase camera cannot move in between and the
    // positions can be compared exactly.
    const Vector3 eye = camera->transform().position();
    race.SetCurrent(RaceSequence::RESULTS);
    EXPECT_EQ(object->transform().position() == eye, c.fromPlayer);
    // The finish camera turns on within the state change itself, stays on through one frame and is
    // off after the second, when the photo is on the HUD.
    EXPECT_TRUE(finish->cam->enabled());
    game.world().Step(1);
    EXPECT_TRUE(finish->cam->enabled());
    game.world().Step(1);
    EXPECT_FALSE(finish->cam->enabled());
    EXPECT_TRUE(hud.PhotoFinish->gameObject().activeSelf());
    race.SetCurrent(RaceSequence::LOAD);
    EXPECT_FALSE(hud.PhotoFinish->gameObject().activeSelf());
    // Both objects go at once, so the next pass gets a new sequence manager and no old finish
    // camera answers its events. The HUD and the car stay.
    DestroyImmediate(object);
    DestroyImmediate(&race.gameObject());
  }
}

}  // namespace
}  // namespace kestrova::testing
