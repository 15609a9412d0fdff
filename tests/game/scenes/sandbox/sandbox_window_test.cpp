// The sandbox on the circuit with 14 cars, drawn in a window: within the draw-call budget,
// the interface in a handful of calls, and the readout on screen.
#include "game/scenes/sandbox/sandbox_scene.h"
#include "game/scenes/track/track_scenes.h"
#include "platform/backends/sdl_gl/ui_renderer.h"
#include "platform/physics.h"
#include "tests/platform/backends/sdl_gl/gl_fixture.h"

namespace kestrova::testing {
namespace {

TEST_F(GlWindowTest, FourteenCarsOnTheCircuitStayWithinTheDrawCallBudget) {
  PhysicsWorld physics(world->engine());
  RegisterTrackScenes(world->engine(), KESTROVA_SOURCE_DATA_DIR);
  SandboxOptions options;
  options.trafficCars = 13;
  options.autopilot = true;
  options.trackScene = "Race_Circuit";
  RegisterSandboxScene(world->scenes(), options);
  LoadSandbox(world->scenes(), options);
  ASSERT_NE(GameObject::Find("Track"), nullptr) << "the circuit loaded";
  auto ui = UiRenderer::Create(renderer->resources());
  ASSERT_TRUE(ui);
  renderer->SetInterfaceDrawer([&](int w, int h) { return ui->Draw(w, h); });

  int worst = 0, worstUi = 0;
  for (int i = 0; i < 60; ++i) {
    Frame();
    worst = std::max(worst, renderer->stats().drawCalls);
    worstUi = std::max(worstUi, renderer->stats().uiDrawCalls);
  }
  EXPECT_GT(renderer->stats().sceneDrawCalls, 5);
  EXPECT_LE(worst, 200);
  EXPECT_GE(worstUi, 1);
  EXPECT_LE(worstUi, 10);
  renderer->SetInterfaceDrawer({});
}

}  // namespace
}  // namespace kestrova::testing
