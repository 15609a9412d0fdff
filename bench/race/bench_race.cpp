// A whole race headless, as `kestrova race --player-ai` runs it: the loading screen, the spawn
// and the countdown outside the timing, then the drive, one fixed step per frame with nothing
// drawn. Reports how many times faster than real time the drive runs and where a step's time
// goes: game logic (the race, the drivers, the HUD), the physics layer (keeping Bullet in
// step, contacts) and Bullet itself. The records race only on the circuit, so the coast road
// runs its time attack (the player and the ghost) instead. A race that ends is restarted in
// place, outside the timing.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include "game/core/records_loader.h"
#include "game/debug/debug_options.h"
#include "game/race/race_sequence_manager.h"
#include "game/scenes/race/race_session.h"
#include "game/streaming/loading.h"
#include "platform/backends/sqlite/sqlite_preference_store.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scheduling.h"

namespace kestrova {
namespace {

struct RaceGame {
  std::filesystem::path folder;
  std::unique_ptr<SqlitePreferenceStore> prefs;
  std::optional<ScopedPreferenceStore> installed;
  GameRecordsPtr records;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<PhysicsWorld> physics;

  explicit RaceGame(const char* challenge) {
    Log::SetConsoleLevel(LogLevel::Error);
    std::random_device rd;
    folder = std::filesystem::temp_directory_path() / ("kestrova-bench-race-" + std::to_string(rd()));
    std::filesystem::create_directories(folder);
    Application::SetPersistentDataPath(folder.string());
    prefs = SqlitePreferenceStore::Open((folder / "prefs.sqlite").string());
    installed.emplace(prefs.get());
    records = LoadGameRecords(std::filesystem::path(KESTROVA_SOURCE_DATA_DIR) / "records").records;
    Localization::Instance().LoadResource();
    Random::InitState(1);
    Input::Get().SetScreen(1280, 720);
    DebugOptions::Current().playerIsAi = true;
    engine = std::make_unique<Engine>();
    physics = std::make_unique<PhysicsWorld>(*engine);
    RegisterRaceContent(*engine, KESTROVA_SOURCE_DATA_DIR, *records);
    BuildRaceManagers(*records).AddComponent<RaceScript>();
    engine->Tick(Time::fixedDeltaTime());
    const ChallengeDefinition* c = records->FindChallenge(challenge);
    StartRace(RaceChoice{c, OwnCarOf(*records, *c)});
  }
  ~RaceGame() {
    physics.reset();
    engine.reset();
    installed.reset();
    prefs.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  // Steps until the drive runs (loading, spawn, countdown); false if it never does.
  bool ToDrive() {
    for (int i = 0; i < 20000; ++i) {
      RaceSequenceManager* race = RaceSequenceManager::instance();
      if (race && race->current() == RaceSequence::DRIVE) return true;
      if (race && race->current() >= RaceSequence::RESULTS) race->ReloadRace();
      if (Loading* loading = Loading::instance(); loading && !loading->operations.empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      engine->Tick(Time::fixedDeltaTime());
    }
    return false;
  }
};

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_HeadlessRace(benchmark::State& state, const char* challenge) {
  RaceGame game(challenge);
  if (!game.ToDrive()) {
    state.SkipWithError("the race did not reach its drive");
    return;
  }
  const float step = Time::fixedDeltaTime();
  game.physics->measureTime = true;
  game.physics->ResetTimeSpent();
  double ticking = 0, layer = 0, bullet = 0;
  auto collect = [&] {
    layer += game.physics->timeSpent().layer;
    bullet += game.physics->timeSpent().bullet;
    game.physics->ResetTimeSpent();
  };
  for (auto _ : state) {
    if (RaceSequenceManager::instance()->current() != RaceSequence::DRIVE) {
      state.PauseTiming();
      collect();
      game.physics->measureTime = false;
      if (!game.ToDrive()) state.SkipWithError("the restarted race did not reach its drive");
      game.physics->measureTime = true;
      state.ResumeTiming();
    }
    const auto start = std::chrono::steady_clock::now();
    game.engine->Tick(step);
    const double tick = Seconds(start);
    ticking += tick;
    state.SetIterationTime(tick);
  }
  collect();
  const double steps = static_cast<double>(state.iterations());
  state.counters["realtime_x"] = step * steps / ticking;
  state.counters["step_us"] = ticking / steps * 1e6;
  state.counters["logic_us"] = (ticking - layer - bullet) / steps * 1e6;
  state.counters["layer_us"] = layer / steps * 1e6;
  state.counters["bullet_us"] = bullet / steps * 1e6;
}
BENCHMARK_CAPTURE(BM_HeadlessRace, Race_Circuit, "Q17_Circuit_Race")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0);
BENCHMARK_CAPTURE(BM_HeadlessRace, Coast_Road_new, "Q17_Coast_TimeAttack")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0);

}  // namespace
}  // namespace kestrova
