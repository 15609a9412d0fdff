// The whole game headless, as `kestrova sandbox --headless` runs it: the player's car on the
// autopilot and five computer-driven cars on each track, nothing drawn. Reports how many
// times faster than real time it runs and where a frame's time goes: game logic, the physics
// layer (keeping Bullet in step, contacts), Bullet (steps with the vehicles, query tests), and
// the planning a window frame would add (culling and batching for a 1280×720 view).

#include <benchmark/benchmark.h>

#include <chrono>

#include "game/scenes/sandbox/sandbox_scene.h"
#include "game/scenes/track/track_scenes.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/scheduling.h"
#include "platform/vehicle.h"

namespace kestrova {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr float kFrame = 1.0f / 60.0f;

struct SandboxGame {
  Engine engine;
  PhysicsWorld physics{engine};
  bool ready = false;

  explicit SandboxGame(const char* track) {
    Log::SetConsoleLevel(LogLevel::Error);
    Random::InitState(1);
    Input::Get().SetScreen(kWidth, kHeight);
    RegisterTrackScenes(engine, KESTROVA_SOURCE_DATA_DIR);
    SandboxOptions options;
    options.autopilot = true;
    options.trackScene = track;
    RegisterSandboxScene(engine.scenes(), options);
    LoadSandbox(engine.scenes(), options);
    // The cars start once the sandbox is in.
    for (int i = 0; i < 600 && !ready; ++i) {
      engine.Tick(kFrame);
      ready = VehicleSettings::Get().activePlayerVehicle.get() != nullptr;
    }
    for (int i = 0; i < 120; ++i) engine.Tick(kFrame);
  }
};

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_HeadlessSandbox(benchmark::State& state, const char* track) {
  SandboxGame game(track);
  if (!game.ready) {
    state.SkipWithError("the sandbox did not load");
    return;
  }
  game.physics.measureTime = true;
  game.physics.ResetTimeSpent();
  double ticking = 0, planning = 0;
  FramePlan plan;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    game.engine.Tick(kFrame);
    double tick = Seconds(start);
    ticking += tick;
    state.SetIterationTime(tick);
    // What a window frame adds, timed apart: the headless run itself plans nothing.
    start = std::chrono::steady_clock::now();
    PlanFrame(plan, kWidth, kHeight);  // into a kept plan, as a renderer does
    planning += Seconds(start);
  }
  const double frames = static_cast<double>(state.iterations());
  const PhysicsWorld::TimeSpent& spent = game.physics.timeSpent();
  state.counters["realtime_x"] = kFrame * frames / ticking;
  state.counters["logic_us"] = (ticking - spent.layer - spent.bullet) / frames * 1e6;
  state.counters["layer_us"] = spent.layer / frames * 1e6;
  state.counters["bullet_us"] = spent.bullet / frames * 1e6;
  state.counters["plan_us"] = planning / frames * 1e6;
  int visible = 0, batches = static_cast<int>(plan.shadow.casters.size());
  for (const CameraPass& p : plan.cameras) {
    visible += p.visibleRenderers;
    batches += static_cast<int>(p.opaque.size() + p.transparent.size());
  }
  state.counters["renderers"] = static_cast<double>(MeshRenderer::active().size());
  state.counters["cameras"] = static_cast<double>(plan.cameras.size());
  state.counters["in_view"] = visible;
  state.counters["batches"] = batches;
}
BENCHMARK_CAPTURE(BM_HeadlessSandbox, Race_Circuit, "Race_Circuit")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_HeadlessSandbox, Coast_Road_new, "Coast_Road_new")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

}  // namespace
}  // namespace kestrova
