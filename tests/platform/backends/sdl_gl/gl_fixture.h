#pragma once
// A hidden 320×240 window with the GL renderer under the test X server (llvmpipe). Tests
// skip when scripts/test has not started one (KESTROVA_TEST_DISPLAY unset).

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/backends/sdl_gl/gl_renderer.h"
#include "platform/backends/sdl_gl/sdl_window.h"
#include "platform/rendering.h"
#include "tests/support/test_world.h"

namespace kestrova::testing {

class GlWindowTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;

  void SetUp() override {
    const char* display = std::getenv("KESTROVA_TEST_DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no test display (KESTROVA_TEST_DISPLAY is unset)";
    setenv("DISPLAY", display, 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    QualitySettings::Reset();
    RenderSettings::current().Reset();
    world = std::make_unique<TestWorld>();
    world->input().SetScreen(kWidth, kHeight);
    Input::Get().SetScreen(kWidth, kHeight);  // for projections made before the first frame
    WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.vsync = false;
    options.hidden = true;
    window = SdlWindow::Open(options);
    ASSERT_TRUE(window) << "the window did not open on " << display;
    renderer = std::make_unique<GlRenderer>(*window);
    world->engine().AddSystem(renderer.get());
  }

  void TearDown() override {
    if (renderer && world) world->engine().RemoveSystem(renderer.get());
    world.reset();  // objects first, while the GL context still exists
    renderer.reset();
    window.reset();
    QualitySettings::Reset();
    RenderSettings::current().Reset();
  }

  // Draws a frame and reads it back (rows top-down, as in the PNG).
  Image Frame() {
    world->Step();
    return renderer->ReadScreen();
  }

  // A camera at the origin looking along +z, clearing to `background` (or the sky).
  Camera* MakeCamera(CameraClearFlags clear, Color background = Color::black()) {
    GameObject* go = GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    auto* cam = go->AddComponent<Camera>();
    cam->clearFlags = clear;
    cam->backgroundColor = background;
    return cam;
  }

  static bool Near(Color a, Color b, float tolerance = 0.03f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
  }

  std::unique_ptr<TestWorld> world;
  std::unique_ptr<SdlWindow> window;
  std::unique_ptr<GlRenderer> renderer;
};

}  // namespace kestrova::testing
