// The sandbox on the circuit with 14 cars (the player's and 13 in traffic): whole frames
// drawn by the GL renderer into a 1280×720 window (llvmpipe under Xvfb when run by
// run_frontend), and the same frames with the recording renderer, with the draw calls of each.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "game/scenes/sandbox/sandbox_scene.h"
#include "game/scenes/track/track_scenes.h"
#include "platform/backends/sdl_gl/gl.h"
#include "platform/backends/sdl_gl/gl_renderer.h"
#include "platform/backends/sdl_gl/sdl_window.h"
#include "platform/backends/sdl_gl/ui_renderer.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/scheduling.h"

namespace kestrova {
namespace {

// Measures frames of one sandbox world in three ways: drawn by OpenGL into a real window, passed
// to the headless renderer, and planned only. Each benchmark builds its own world, adds a renderer
// to the engine as a system and runs 30 frames before timing. The renderer is removed again before
// it is destroyed, because the engine outlives it and holds a plain pointer to it.
constexpr int kWidth = 1280, kHeight = 720;
constexpr float kFrame = 1.0f / 60.0f;

// The physics world is built on the engine, so the engine is declared first and destroyed last.
struct SandboxWorld {
  Engine engine;
  PhysicsWorld physics{engine};

  SandboxWorld() {
    Log::SetConsoleLevel(LogLevel::Error);
    // A fixed seed starts the random numbers at the same point for each benchmark, which keeps
    // their scenes comparable.
    Random::InitState(1);
    Input::Get().SetScreen(kWidth, kHeight);
    RegisterTrackScenes(engine, KESTROVA_SOURCE_DATA_DIR);
    SandboxOptions options;
    options.trafficCars = 13;
    options.autopilot = true;
    options.trackScene = "Race_Circuit";
    RegisterSandboxScene(engine.scenes(), options);
    LoadSandbox(engine.scenes(), options);
  }
};

void Report(benchmark::State& state, const RenderStats& s) {
  state.counters["draws"] = s.drawCalls;
  state.counters["ui_draws"] = s.uiDrawCalls;
  state.counters["shadow_draws"] = s.shadowDrawCalls;
  state.counters["visible"] = s.visibleRenderers;
  state.counters["culled"] = s.culledRenderers;
  // A rate is divided by the measured time: 120 frames in 4 seconds show as 30. That is wall time
  // where the benchmark uses real time, and CPU time otherwise.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SandboxFrameLlvmpipe(benchmark::State& state) {
  if (!DisplayAvailable()) {
    state.SkipWithError("no display: run_frontend starts Xvfb for this one");
    return;
  }
  WindowOptions wo;
  wo.width = kWidth;
  wo.height = kHeight;
  // With vsync on, a frame could wait for the display and the wait would be counted.
  wo.vsync = false;
  auto window = SdlWindow::Open(wo);
  if (!window) {
    state.SkipWithError("the window did not open");
    return;
  }
  {
    // The inner block destroys the renderer and the world while the window they draw into is still
    // open.
    SandboxWorld world;
    GlRenderer renderer(*window);
    world.engine.AddSystem(&renderer);
    auto ui = UiRenderer::Create(renderer.resources());
    // The drawer refers to the local `ui`, so no frame may be drawn once this block ends. Without
    // a UI renderer the frames go on with no interface.
    if (ui) renderer.SetInterfaceDrawer([&](int w, int h) { return ui->Draw(w, h); });
    for (int i = 0; i < 30; ++i) world.engine.Tick(kFrame);
    for (auto _ : state) {
      window->PumpEvents();
      world.engine.Tick(kFrame);
      glFinish();  // count the rasterising, not only its queueing
    }
    Report(state, renderer.stats());
    world.engine.RemoveSystem(&renderer);
  }
}
// llvmpipe rasterises on threads of its own, which the main thread's CPU time would miss, so wall
// time is used.
BENCHMARK(BM_SandboxFrameLlvmpipe)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_SandboxFrameRecorded(benchmark::State& state) {
  SandboxWorld world;
  HeadlessRenderer renderer;
  world.engine.AddSystem(&renderer);
  for (int i = 0; i < 30; ++i) world.engine.Tick(kFrame);
  for (auto _ : state) world.engine.Tick(kFrame);
  Report(state, renderer.stats());
  world.engine.RemoveSystem(&renderer);
}
BENCHMARK(BM_SandboxFrameRecorded)->Unit(benchmark::kMillisecond);

// Nothing ticks inside the timed loop, so each pass plans the same still world, the one left by
// the 30 frames before it.
void BM_PlanFrame(benchmark::State& state) {
  SandboxWorld world;
  HeadlessRenderer renderer;
  world.engine.AddSystem(&renderer);
  for (int i = 0; i < 30; ++i) world.engine.Tick(kFrame);
  for (auto _ : state) benchmark::DoNotOptimize(PlanFrame(kWidth, kHeight));
  world.engine.RemoveSystem(&renderer);
}
BENCHMARK(BM_PlanFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrova
