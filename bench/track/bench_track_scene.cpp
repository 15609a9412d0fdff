// The track scenes: loading one (reading and meshing on the loading thread, then building its
// objects on the main thread), and whole 1280×720 frames of each drawn by the GL renderer with
// fourteen cars on the road, from four places round the track (llvmpipe under Xvfb when run by
// run_track_frames).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "game/scenes/models/car_model.h"
#include "game/scenes/track/track_scene_builder.h"
#include "game/scenes/track/track_scenes.h"
#include "game/track/race_track_manager.h"
#include "platform/backends/sdl_gl/gl.h"
#include "platform/backends/sdl_gl/gl_renderer.h"
#include "platform/backends/sdl_gl/sdl_window.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/scheduling.h"

namespace kestrova {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
const char* const kScenes[] = {"Race_Circuit", "Coast_Road_new"};

void BM_TrackSceneLoad(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Error);
  const char* scene = kScenes[state.range(0)];
  state.SetLabel(scene);
  double readMs = 0, buildMs = 0;
  for (auto _ : state) {
    Engine engine;
    PhysicsWorld physics{engine};
    RegisterTrackScenes(engine, KESTROVA_SOURCE_DATA_DIR);
    // The loading thread's share alone, then the whole load as the game does it.
    auto start = std::chrono::steady_clock::now();
    auto data = LoadTrackScene(KESTROVA_SOURCE_DATA_DIR, scene);
    auto read = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(data);
    engine.scenes().LoadScene(scene);
    auto built = std::chrono::steady_clock::now();
    if (!RaceTrackManager::instance()) state.SkipWithError("the scene did not load");
    readMs += std::chrono::duration<double, std::milli>(read - start).count();
    buildMs += std::chrono::duration<double, std::milli>(built - read).count();
  }
  state.counters["read_ms"] = readMs / static_cast<double>(state.iterations());
  state.counters["load_ms"] = buildMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TrackSceneLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TrackFrameLlvmpipe(benchmark::State& state) {
  if (!DisplayAvailable()) {
    state.SkipWithError("no display: run_track_frames starts Xvfb for this one");
    return;
  }
  const char* scene = kScenes[state.range(0)];
  state.SetLabel(scene);
  WindowOptions wo;
  wo.width = kWidth;
  wo.height = kHeight;
  wo.vsync = false;
  auto window = SdlWindow::Open(wo);
  if (!window) {
    state.SkipWithError("the window did not open");
    return;
  }
  {
    Log::SetConsoleLevel(LogLevel::Error);
    Engine engine;
    PhysicsWorld physics{engine};
    Input::Get().SetScreen(kWidth, kHeight);
    RegisterTrackScenes(engine, KESTROVA_SOURCE_DATA_DIR);
    engine.scenes().LoadScene(scene);
    const RaceTrackManager* track = RaceTrackManager::instance();
    if (!track) {
      state.SkipWithError("the scene did not load");
      return;
    }
    for (Camera* other : GameObject::FindObjectsOfType<Camera>()) other->gameObject().SetActive(false);
    Camera* cam = GameObject::Create("Bench camera")->AddComponent<Camera>();
    cam->farClipPlane = 3000;
    const int n = track->GetInterfaceCount();
    std::vector<GameObject*> cars;
    // A race's field: the seven cars twice, each from its model file.
    const char* const ids[] = {"Q58", "RZ64", "MIRO", "Q17", "HL5", "DRN", "KB2"};
    for (int k = 0; k < 14; ++k)
      cars.push_back(models::BuildCarModel(ids[k % 7], models::CarStyle::Traffic(k), ids[k % 7]));
    GlRenderer renderer(*window);
    engine.AddSystem(&renderer);
    long frame = 0;
    int mostDraws = 0;
    for (auto _ : state) {
      // A new place every 30 frames: the field of fourteen just ahead of the camera.
      if (frame % 30 == 0) {
        const int at = static_cast<int>((frame / 30) % 4) * n / 4 + 3;
        for (int k = 0; k < 14; ++k) {
          const TrackInterface& ti = *track->GetInterface((at + 1 + k) % n);
          cars[k]->transform().SetPosition(ti.position() + ti.right() * (k % 2 == 0 ? -2.5f : 2.5f));
          cars[k]->transform().SetRotation(ti.rotation());
        }
        const TrackInterface& from = *track->GetInterface(at);
        cam->transform().SetPosition(from.position() - from.look() * 10.0f + Vector3::up() * 4.0f);
        cam->transform().LookAt(track->GetInterface((at + 8) % n)->position());
      }
      window->PumpEvents();
      engine.Tick(1.0f / 60.0f);
      glFinish();  // count the rasterising, not only its queueing
      mostDraws = std::max(mostDraws, renderer.stats().drawCalls);
      ++frame;
    }
    state.counters["most_draws"] = mostDraws;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    engine.RemoveSystem(&renderer);
  }
}
BENCHMARK(BM_TrackFrameLlvmpipe)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
}  // namespace kestrova
