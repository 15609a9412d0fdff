// The sandbox scene, headless: the car drives by keys or by itself, the readout follows it,
// traffic laps, and a frame stays within the draw-call budget.
#include <gtest/gtest.h>

#include "game/scenes/sandbox/sandbox_scene.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

// The members' order matters: physics is built on the world's engine, so the world comes first and
// is destroyed last.
class SandboxTest : public ::testing::Test {
 protected:
  void Load(SandboxOptions options) {
    world.engine().AddSystem(&renderer);
    RegisterSandboxScene(world.scenes(), options);
    world.scenes().LoadScene(kSandboxScene);
    // The first step lets the requested scene load and start before a test looks for its objects.
    world.Step();
  }
  // The renderer is destroyed before the world, so the engine must let go of it first.
  void TearDown() override { world.engine().RemoveSystem(&renderer); }

  CarController* player() { return VehicleSettings::Get().activePlayerVehicle.get(); }
  std::string readout() { return GameObject::Find("Speed")->GetComponent<ui::Text>()->text; }

  testing::TestWorld world;
  PhysicsWorld physics{world.engine()};
  HeadlessRenderer renderer;
};

TEST_F(SandboxTest, TheKeyboardDrivesTheCarAndTheReadoutFollows) {
  Load({});
  ASSERT_NE(player(), nullptr);
  Vector3 start = player()->transform().position();
  world.input().KeyDown(KeyCode::UpArrow);
  world.StepSeconds(3);
  EXPECT_GT(player()->speed(), 20);
  EXPECT_GT(Vector3::Distance(player()->transform().position(), start), 10);
  EXPECT_NE(readout().find("km/h"), std::string::npos);
  EXPECT_NE(readout().find("gear"), std::string::npos);
  // The accelerator is released before the opposite key is pressed, so the drop in speed is not
  // masked by throttle still held.
  world.input().KeyUp(KeyCode::UpArrow);
  world.input().KeyDown(KeyCode::DownArrow);
  float before = player()->speed();
  world.StepSeconds(1);
  EXPECT_LT(player()->speed(), before);
}

TEST_F(SandboxTest, TheAutopilotAndTheTrafficLapTheLoop) {
  Load({.trafficCars = 3, .autopilot = true});
  std::vector<CarController*> cars = GameObject::FindObjectsOfType<CarController>();
  // Three traffic cars and the player's own.
  ASSERT_EQ(cars.size(), 4u);
  std::vector<Vector3> starts;
  for (CarController* c : cars) starts.push_back(c->transform().position());
  world.StepSeconds(6);
  for (std::size_t i = 0; i < cars.size(); ++i) {
    EXPECT_GT(Vector3::Distance(cars[i]->transform().position(), starts[i]), 20) << cars[i]->gameObject().name;
    Vector3 p = cars[i]->transform().position();
    // Distance from the origin in the ground plane, height left out: a car may be between 45 and
    // 75 away, which catches one that drives off but allows for lanes and cornering.
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 60, 15) << "stays near the loop";
  }
}

TEST_F(SandboxTest, AFrameOfFourteenCarsStaysWithinTheDrawCallBudget) {
  Load({.trafficCars = 13, .autopilot = true});
  world.Step(5);
  const RenderStats& s = renderer.stats();
  EXPECT_GT(s.sceneDrawCalls, 0);
  EXPECT_LE(s.drawCalls, 200);
  // Visible and culled renderers are added together so that the count does not depend on the
  // camera's view. More than 14 * 8 = 112 shows that the cars are really in the scene and the
  // budget is not met by an empty one.
  EXPECT_GT(s.culledRenderers + s.visibleRenderers, 14 * 8);
}

}  // namespace
}  // namespace kestrova
