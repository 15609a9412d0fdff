// The garage with every car of the records on display (all seven owned, the bonus car
// unlocked): the time from loading the scene "Garage_Scene" to its first drawn frame, and the
// time of a whole frame, drawn by the GL renderer into a 1280×720 window (llvmpipe under Xvfb
// when run by run_garage) with the interface, seen from the entrance so every car is on screen.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>

#include "game/core/game_manager.h"
#include "game/core/records_loader.h"
#include "game/core/scene_names.h"
#include "game/core/template_catalog.h"
#include "game/garage/garage_carousel.h"
#include "game/scenes/garage/garage_session.h"
#include "game/scenes/garage/garage_showroom.h"
#include "platform/backends/sdl_gl/gl.h"
#include "platform/backends/sdl_gl/gl_renderer.h"
#include "platform/backends/sdl_gl/sdl_window.h"
#include "platform/backends/sdl_gl/ui_renderer.h"
#include "platform/backends/sqlite/sqlite_preference_store.h"
#include "platform/device.h"
#include "platform/gestures.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/scheduling.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 1280, kHeight = 720;
constexpr float kFrame = 1.0f / 60.0f;

// A profile that owns every car, one per anchor, with points for every paint.
struct FullGarageProfile {
  fs::path folder = fs::temp_directory_path() / ("kestrova-bench-garage-" + std::to_string(std::random_device{}()));
  std::unique_ptr<SqlitePreferenceStore> prefs;
  std::optional<ScopedPreferenceStore> installed;
  GameRecordsPtr records;

  FullGarageProfile() {
    fs::create_directories(folder);
    Application::SetPersistentDataPath(folder.string());
    prefs = SqlitePreferenceStore::Open((folder / "prefs.sqlite").string());
    installed.emplace(prefs.get());
    records = LoadPackagedGameRecords().records;
    int anchor = 0;
    for (const CarDefinition* car : records->CarList()) {
      prefs->SetString(car->ID, "OWNED");
      prefs->SetInt(car->ID + "_POS", anchor++);
    }
    prefs->SetInt("Points", 5000);
    prefs->SetString("PrivacyOK", "true");
  }
  ~FullGarageProfile() {
    installed.reset();
    prefs.reset();
    Application::SetPersistentDataPath("");
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

struct GarageWorld {
  FullGarageProfile profile;
  Engine engine;
  PhysicsWorld physics{engine};

  GarageWorld() {
    Log::SetConsoleLevel(LogLevel::Error);
    Random::InitState(1);
    Input::Get().SetScreen(kWidth, kHeight);
    RegisterGarageContent(engine, Application::dataPath(), *profile.records);
    // An empty scene to leave the garage for between loads, as a race does.
    engine.scenes().RegisterScene("Elsewhere", SceneDefinition{nullptr, [](SceneBuild&) {}});
    BuildGarageManagers(*profile.records);
    engine.Tick(kFrame);  // the profile loads and the cars stand on their anchors
  }
  // The templates hold this run's records.
  ~GarageWorld() { TemplateCatalog::Clear(); }
  // Loads the garage and draws its first frame; answers the milliseconds it took.
  double LoadAndDraw() {
    auto start = std::chrono::steady_clock::now();
    engine.scenes().LoadScene(std::string(scene_names::kGarage));
    engine.Tick(kFrame);
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
};

struct Window {
  std::unique_ptr<SdlWindow> window;
  Window() {
    WindowOptions wo;
    wo.width = kWidth;
    wo.height = kHeight;
    wo.vsync = false;
    window = SdlWindow::Open(wo);
  }
};

bool Ready(benchmark::State& state, const Window& w) {
  if (!DisplayAvailable()) {
    state.SkipWithError("no display: run_garage starts Xvfb for this one");
    return false;
  }
  if (!w.window) {
    state.SkipWithError("the window did not open");
    return false;
  }
  return true;
}

void BM_GarageLoadLlvmpipe(benchmark::State& state) {
  Window w;
  if (!Ready(state, w)) return;
  GarageWorld world;
  GlRenderer renderer(*w.window);
  world.engine.AddSystem(&renderer);
  auto ui = UiRenderer::Create(renderer.resources());
  if (ui) renderer.SetInterfaceDrawer([&](int width, int height) { return ui->Draw(width, height); });
  // The first load of the run also reads the interface pictures and builds the meshes.
  state.counters["first_ms"] = world.LoadAndDraw();
  for (auto _ : state) {
    state.PauseTiming();
    world.engine.scenes().LoadScene("Elsewhere");
    world.engine.Tick(kFrame);
    state.ResumeTiming();
    world.LoadAndDraw();
  }
  state.counters["cars"] = static_cast<double>(GameManager::instance()->ownedCars.size());
  world.engine.RemoveSystem(&renderer);
}
BENCHMARK(BM_GarageLoadLlvmpipe)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_GarageFrameLlvmpipe(benchmark::State& state) {
  Window w;
  if (!Ready(state, w)) return;
  GarageWorld world;
  GlRenderer renderer(*w.window);
  world.engine.AddSystem(&renderer);
  auto ui = UiRenderer::Create(renderer.resources());
  if (ui) renderer.SetInterfaceDrawer([&](int width, int height) { return ui->Draw(width, height); });
  world.LoadAndDraw();
  for (int i = 0; i < 120; ++i) world.engine.Tick(kFrame);  // the selection settles
  // The entrance view, with every car in the picture.
  if (OrbitController* orbit = GarageCarousel::CameraOrbit()) orbit->SetEnabled(false);
  if (Camera* camera = Camera::main()) {
    Vector3 eye{0, 7, -21};
    camera->transform().SetPosition(eye);
    camera->transform().SetRotation(Quaternion::LookRotation(Vector3{0, 0.5f, 2} - eye));
  }
  for (int i = 0; i < 10; ++i) world.engine.Tick(kFrame);
  for (auto _ : state) {
    w.window->PumpEvents();
    world.engine.Tick(kFrame);
    glFinish();
  }
  const RenderStats& s = renderer.stats();
  state.counters["cars"] = static_cast<double>(GameManager::instance()->ownedCars.size());
  state.counters["draws"] = s.drawCalls;
  state.counters["ui_draws"] = s.uiDrawCalls;
  state.counters["shadow_draws"] = s.shadowDrawCalls;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  world.engine.RemoveSystem(&renderer);
}
BENCHMARK(BM_GarageFrameLlvmpipe)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
}  // namespace kestrova
