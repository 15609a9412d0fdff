// The game core's costs: reading and checking every authored record, the profile's Load over
// all records on a stored profile, one cloud-aware integer write and a text lookup.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

#include "game/core/game_manager.h"
#include "game/core/player_data.h"
#include "game/core/records_loader.h"
#include "game/core/string_extensions.h"
#include "platform/backends/sqlite/sqlite_preference_store.h"
#include "platform/device.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/scheduling.h"

namespace kestrova {
namespace {

const std::filesystem::path kRecords = std::filesystem::path(KESTROVA_SOURCE_DATA_DIR) / "records";

// A profile on a real store that already holds a played game: every car owned, every
// challenge scored and won.
struct StoredProfile {
  // The constructor fills these from top to bottom, as the later ones rely on the earlier: the
  // installed store points to `store`, and the components on the engine use the records.
  std::filesystem::path folder;
  std::unique_ptr<SqlitePreferenceStore> store;
  std::unique_ptr<ScopedPreferenceStore> installed;
  GameRecordsPtr records;
  std::unique_ptr<Engine> engine;
  PlayerData* profile = nullptr;

  StoredProfile() {
    Log::SetConsoleLevel(LogLevel::Error);
    std::random_device rd;
    // The random suffix keeps runs side by side from sharing a folder.
    folder = std::filesystem::temp_directory_path() / ("kestrova-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(folder);
    store = SqlitePreferenceStore::Open((folder / "prefs.sqlite").string());
    installed = std::make_unique<ScopedPreferenceStore>(store.get());
    records = LoadGameRecords(kRecords).records;
    // Written straight to the store before the engine and PlayerData exist, so the profile finds a
    // played game already there.
    for (const auto& car : records->cars) {
      store->SetString(car->ID, "OWNED");
      for (const ChallengeDefinition* c : car->challenges) {
        store->SetFloat(c->name, 95.5f);
        store->SetInt(c->name + "_completed", 1);
      }
    }
    Localization::Instance().LoadResource("localization.csv");
    engine = std::make_unique<Engine>();
    // Both components sit on one object, and the manager gets its car list before the profile is
    // added. `profile` is null until this function has run.
    Prefab startup("Startup", [this](GameObject& root) {
      root.AddComponent<GameManager>()->validCarDef = records->CarList();
      profile = root.AddComponent<PlayerData>();
      profile->gParams = &records->globalParams;
    });
    Instantiate(startup);
  }
  // The engine goes first, while its components still have a store. The store is then uninstalled
  // and closed before its folder is deleted. The error code keeps a failed deletion from throwing
  // out of the destructor.
  ~StoredProfile() {
    engine.reset();
    installed.reset();
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

// The result is a local of the loop, so freeing the records counts towards the time as well.
void BM_RecordsLoad(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Error);
  for (auto _ : state) {
    RecordsResult r = LoadGameRecords(kRecords);
    benchmark::DoNotOptimize(r.records);
  }
}
BENCHMARK(BM_RecordsLoad)->Unit(benchmark::kMicrosecond);

// Scores and totals are reset in each round so that Load does not start from the last round's
// results, and the counters reported at the end cannot be sums over rounds. The resets are part of
// the measured time.
void BM_ProfileLoadAllRecords(benchmark::State& state) {
  StoredProfile p;
  for (auto _ : state) {
    p.profile->challengeScores.clear();
    p.profile->challengeCompletion.clear();
    p.profile->completedChallenges = 0;
    p.profile->totalChallenges = 0;
    p.profile->Load();
    benchmark::DoNotOptimize(p.profile->unlockedCars.data());
  }
  state.counters["cars"] = static_cast<double>(p.profile->unlockedCars.size());
  state.counters["challenges"] = p.profile->totalChallenges;
}
BENCHMARK(BM_ProfileLoadAllRecords)->Unit(benchmark::kMicrosecond);

// The value rises with each round, so no write repeats the number stored before it.
void BM_ProfileSetInt(benchmark::State& state) {
  StoredProfile p;
  std::int32_t value = 0;
  for (auto _ : state) p.profile->SetInt("Points", ++value);
}
BENCHMARK(BM_ProfileSetInt)->Unit(benchmark::kMicrosecond);

// The table is loaded and the language set before the loop, which leaves the lookup alone to be
// timed. DoNotOptimize keeps the unused text from being optimized away.
void BM_LocalizeKey(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Error);
  Localization::Instance().LoadResource("localization.csv");
  Localization::Instance().SetLanguage("fr");
  for (auto _ : state) benchmark::DoNotOptimize(StringExtensions::Localize("RacingHUD.TopLeft.Objective"));
}
BENCHMARK(BM_LocalizeKey);

}  // namespace
}  // namespace kestrova
