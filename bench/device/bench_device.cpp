// The device store and the localization lookups the game makes all the time.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/backends/sqlite/sqlite_preference_store.h"
#include "platform/device/resources.h"
#include "platform/localization/csv_grid.h"
#include "platform/localization/localization.h"
#include "platform/log.h"

namespace kestrova {
namespace {

// Measures single calls on the preference store and the localization code, with all setup kept
// outside the timed loops. The two store benchmarks each work on an SQLite file in a fresh
// temporary folder, which they delete at the end. The two localization benchmarks use the packaged
// table: one looks up a key in the loaded table, the other splits the raw text into a grid.
std::string TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-bench-XXXXXX").string();
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

// One durable write: a transaction committed to the write-ahead log with a flush to disk.
void BM_PreferenceSetInt(benchmark::State& state) {
  std::string folder = TempFolder();
  auto store = SqlitePreferenceStore::Open(folder + "/prefs.sqlite");
  std::int32_t value = 0;
  // The value grows on each pass, so every write differs from what is stored.
  for (auto _ : state) benchmark::DoNotOptimize(store->SetInt("Points", ++value));
  // The store must go before its folder is deleted, since it works on a file inside.
  store.reset();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PreferenceSetInt)->Unit(benchmark::kMicrosecond);

void BM_PreferenceGetInt(benchmark::State& state) {
  std::string folder = TempFolder();
  auto store = SqlitePreferenceStore::Open(folder + "/prefs.sqlite");
  // Fills keys 0 to 199, so the lookup of number 150 finds a stored 1 and not the fallback 0.
  for (int i = 0; i < 200; ++i) store->SetInt("Challenge" + std::to_string(i) + "_completed", 1);
  const std::string key = "Challenge150_completed";
  for (auto _ : state) benchmark::DoNotOptimize(store->GetInt(key, 0));
  store.reset();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PreferenceGetInt);

void BM_LocalizationLookup(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Error);
  Localization loc;
  if (!loc.LoadResource()) {
    state.SkipWithError("the packaged localization table did not load");
    return;
  }
  loc.SetLanguage("fr");
  const std::string key = "RacingHUD.TopLeft.Time";
  for (auto _ : state) benchmark::DoNotOptimize(loc.Get(key));
}
BENCHMARK(BM_LocalizationLookup);

void BM_LocalizationTableParse(benchmark::State& state) {
  // Loaded once up front, so the loop times the splitting alone and not the reading.
  auto table = Resources::LoadText("localization.csv");
  for (auto _ : state) benchmark::DoNotOptimize(SplitCsvGrid(table.text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * table.text.size()));
}
BENCHMARK(BM_LocalizationTableParse)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrova
