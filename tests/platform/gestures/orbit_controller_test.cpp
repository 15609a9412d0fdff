#include <gtest/gtest.h>

#include <cmath>

#include "platform/gestures.h"
#include "platform/ui.h"
#include "tests/support/test_world.h"

namespace kestrova::testing {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Rig {
  TestWorld world;
  GameObject* target = GameObject::Create("Target");
  OrbitController* orbit = nullptr;
  Rig() {
    world.input().SetScreen(1280, 720);
    GameObject* camera = GameObject::Create("Camera");
    camera->transform().SetPosition({0, 2.55f, -6});
    orbit = camera->AddComponent<OrbitController>();
    orbit->minDistance = 4;
    orbit->maxDistance = 9;
    orbit->orbitTarget = target;
    // Comes after the camera and target are placed, because the angles and distance are taken from
    // where the camera stands.
    orbit->ResetAngles();
    world.Step(1, kDt);
  }
  // Spends one frame on the press, one per move and one on the release. Dragging by 200 over 10
  // frames moves the finger 20 pixels a frame, and the last move lands exactly on from + by.
  void Drag(Vector2 from, Vector2 by, int frames) {
    world.input().TouchDown(0, from);
    world.Step(1, kDt);
    for (int i = 1; i <= frames; ++i) {
      world.input().TouchMove(0, from + by * (static_cast<float>(i) / frames));
      world.Step(1, kDt);
    }
    world.input().TouchUp(0);
    world.Step(1, kDt);
  }
};

TEST(OrbitController, ResettingTheAnglesKeepsTheCameraWhereItIs) {
  Rig rig;
  Transform& camera = rig.orbit->transform();
  EXPECT_NEAR(camera.position().x, 0, 1e-3f);
  EXPECT_NEAR(camera.position().z, -6, 1e-3f);
  EXPECT_NEAR(rig.orbit->distance(), std::sqrt(40.0f), 1e-3f);  // 2 m up, 6 m back from the pivot
  EXPECT_NEAR(rig.orbit->yaw(), 0, 1e-3f);
  // The camera looks at the pivot.
  Vector3 look = (rig.orbit->pivot() - camera.position()).normalized();
  EXPECT_GT(Vector3::Dot(camera.forward(), look), 0.9999f);
}

// A car standing between the pivot and the orbit: the camera comes in to stop short of it and
// goes back out once the orbit has turned past it.
TEST(OrbitController, TheCameraStopsShortOfAKeptOutBox) {
  Rig rig;
  Transform& camera = rig.orbit->transform();
  const float full = (camera.position() - rig.orbit->pivot()).magnitude();
  const Bounds neighbour{{0, 1, -4}, {1, 1, 2}};  // z -6 ... -2: astride the orbit behind the pivot
  rig.orbit->keepOut = {neighbour};
  rig.world.Step(1, kDt);
  const Bounds grown{neighbour.center, neighbour.extents + Vector3{0.39f, 0.39f, 0.39f}};
  EXPECT_FALSE(grown.Contains(camera.position()));
  EXPECT_GT(camera.position().z, neighbour.max().z);  // in front of it, not inside or behind
  EXPECT_LT((camera.position() - rig.orbit->pivot()).magnitude(), full);
  rig.orbit->horizontalPanSpeed = 90 * 60;  // a quarter turn in the next frame
  rig.orbit->damping = 0;
  rig.world.Step(1, kDt);
  rig.orbit->horizontalPanSpeed = 0;
  rig.world.Step(1, kDt);
  EXPECT_NEAR((camera.position() - rig.orbit->pivot()).magnitude(), full, 1e-3f);
}

TEST(OrbitController, ADragTurnsTheCameraAndTheSpinDiesDown) {
  Rig rig;
  rig.Drag({400, 360}, {200, 0}, 10);
  const float turned = rig.orbit->yaw();
  EXPECT_GT(Mathf::DeltaAngle(0, turned), 30);  // a drag to the right turns the camera round
  // The finger is already up, so these three seconds only let the remaining spin die away.
  rig.world.StepSeconds(3, kDt);
  EXPECT_NEAR(rig.orbit->horizontalPanSpeed, 0, 0.5f);
  EXPECT_NEAR(rig.orbit->distance(), std::sqrt(40.0f), 1e-3f);  // 2 m up, 6 m back from the pivot
  // Pitch stays within its limits however far the finger goes.
  rig.Drag({400, 100}, {0, 600}, 5);
  rig.world.StepSeconds(2, kDt);
  EXPECT_GE(rig.orbit->pitch(), rig.orbit->minPitch - 1e-3f);
  EXPECT_LE(rig.orbit->pitch(), rig.orbit->maxPitch + 1e-3f);
}

TEST(OrbitController, PinchAndWheelZoomWithinTheLimits) {
  Rig rig;
  // Fingers moving apart bring the camera closer, down to the minimum.
  rig.world.input().TouchDown(0, {600, 360});
  rig.world.input().TouchDown(1, {680, 360});
  rig.world.Step(1, kDt);
  // The gap grows by 60 pixels a frame, from 80 to 680, which is more than enough to reach the
  // minimum. Both fingers move equally, so their midpoint stays at x 640 and there is no sideways
  // drag to turn the camera.
  for (int i = 1; i <= 10; ++i) {
    rig.world.input().TouchMove(0, {600.0f - 30 * i, 360});
    rig.world.input().TouchMove(1, {680.0f + 30 * i, 360});
    rig.world.Step(1, kDt);
  }
  rig.world.input().TouchUp(0);
  rig.world.input().TouchUp(1);
  rig.world.Step(1, kDt);
  EXPECT_FLOAT_EQ(rig.orbit->distance(), rig.orbit->minDistance);
  EXPECT_NEAR(Mathf::DeltaAngle(0, rig.orbit->yaw()), 0, 1e-3f);  // a pinch does not turn
  // Scrolling by -1 moves the camera away, and thirty notches take it from the minimum to the
  // maximum, where it has to stop.
  for (int i = 0; i < 30; ++i) {
    rig.world.input().Scroll(-1);
    rig.world.Step(1, kDt);
  }
  EXPECT_FLOAT_EQ(rig.orbit->distance(), rig.orbit->maxDistance);
}

TEST(OrbitController, APressOnTheInterfaceDoesNotOrbitAndAnOffControllerStandsStill) {
  Rig rig;
  ui::Canvas* canvas = ui::CreateCanvas("Buttons");
  GameObject* button = ui::CreateUIObject("Button", &canvas->gameObject());
  ui::RectOf(*button).sizeDelta = {300, 300};
  button->AddComponent<ui::Image>();
  rig.world.Step(1, kDt);
  // Starts in the middle of the screen, on the button, and so must not turn the camera.
  rig.Drag({640, 360}, {120, 0}, 10);
  EXPECT_NEAR(Mathf::DeltaAngle(0, rig.orbit->yaw()), 0, 1e-3f);

  rig.orbit->SetEnabled(false);
  Vector3 before = rig.orbit->transform().position();
  // This drag starts well away from the button, so only the disabled controller can explain a
  // camera that does not move.
  rig.Drag({100, 100}, {200, 0}, 10);
  EXPECT_EQ(rig.orbit->transform().position(), before);
}

}  // namespace
}  // namespace kestrova::testing
