// Track model speeds: placing a moving car in its section, the cold placement, lane-speed
// generation, loading a chain file and building the road meshes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "game/track/track_chain_file.h"
#include "game/track/track_meshes.h"
#include "platform/log.h"

namespace kestrova {
namespace {

// A wavy loop of `count` interfaces about 10 m apart, five lanes each.
RaceTrackChain WavyLoop(int count) {
  RaceTrackChain chain;
  const float twoPi = 6.2831853f;
  auto point = [&](float a) {
    // The first term is the radius of a circle `count` * 10 m round, about 3183 m for 2000
    // interfaces; the second adds seven waves of 150 m. Below 95 interfaces the waves would exceed
    // the radius and turn it negative in places.
    float r = count * 10.0f / twoPi + 150.0f * std::sin(7.0f * a);
    return Vector3{r * std::cos(a), 20.0f * std::sin(3.0f * a), r * std::sin(a)};
  };
  for (int i = 0; i < count; ++i) {
    float a = -twoPi * i / count;  // clockwise from above, so the right axis points outwards
    // The angle falls along the loop, so a slightly smaller angle lies ahead, and the difference
    // gives the heading, slope included.
    Vector3 p = point(a), ahead = point(a - 0.001f);
    TrackInterface ti(p, Quaternion::LookRotation((ahead - p).normalized()), 16.0f);
    // A node must be added before it can be set by index. The lanes get 0.1, 0.3, 0.5, 0.7 and
    // 0.9, so lane 2, which Drive follows, has the middle value.
    for (int k = 0; k < 5; ++k) {
      ti.AddRaceLineNode(nullptr);
      ti.RecalculateRaceLineNode(k, 0.1f + 0.2f * k);
    }
    chain._trackInterfaces.push_back(ti);
  }
  return chain;
}

const RaceTrackChain& Chain2000() {
  // Built on the first call and shared read-only from then on. The benchmarks call this before
  // their timed loops, so the generation is not measured.
  static const RaceTrackChain chain = [] {
    RaceTrackChain c = WavyLoop(2000);
    Log::SetConsoleLevel(LogLevel::Warning);
    c.GenerateTrackData();
    return c;
  }();
  return chain;
}

// Points a car passes driving once round lane 2, one every metre.
std::vector<Vector3> Drive(const RaceTrackChain& chain) {
  std::vector<Vector3> points;
  int n = chain.GetInterfaceCount();
  for (int i = 0; i < n; ++i) {
    Vector3 a = chain.GetInterface(i)->GetRaceLineNode(2)->position();
    Vector3 b = chain.GetInterface((i + 1) % n)->GetRaceLineNode(2)->position();
    // Whole metres in the gap, at least one so that a short gap still gives a point. A gap of 10.4
    // m gives 10 points 1.04 m apart; the end is left out because the next gap starts there.
    int steps = std::max(1, int(Vector3::Distance(a, b)));
    for (int s = 0; s < steps; ++s)
      points.push_back(Vector3::LerpUnclamped(a, b, float(s) / steps) + Vector3::up() * 0.5f);
  }
  return points;
}

void BM_GetInterfaceMovingWithHint(benchmark::State& state) {
  const RaceTrackChain& chain = Chain2000();
  const std::vector<Vector3> points = Drive(chain);
  int hint = 0;
  size_t k = 0, misses = 0;
  for (auto _ : state) {
    // The hint is the section found last time, as for a car that moves about a metre between
    // queries. A negative result is a miss and leaves the hint where it was.
    int found = chain.GetInterface(points[k], hint);
    misses += found < 0;
    if (found >= 0) hint = found;
    benchmark::DoNotOptimize(found);
    if (++k == points.size()) k = 0;
  }
  state.counters["misses"] = static_cast<double>(misses);
  // Rate and invert together give seconds per query, so the console shows 0.00000005 as 50n.
  state.counters["ns/query"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GetInterfaceMovingWithHint);

void BM_GetInterfaceCold(benchmark::State& state) {
  const RaceTrackChain& chain = Chain2000();
  const std::vector<Vector3> points = Drive(chain);
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(chain.GetInterface(points[k]));
    // 7919 is prime, so the steps visit every point before repeating unless the number of points
    // is a multiple of it.
    k = (k + 7919) % points.size();  // spread round the track
  }
  state.counters["ns/query"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GetInterfaceCold)->Unit(benchmark::kMicrosecond);

void BM_GenerateTrackData2000x5(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Warning);
  RaceTrackChain chain = WavyLoop(2000);
  // The same chain is regenerated each time, so passes after the first start from one that already
  // has its data.
  for (auto _ : state) chain.GenerateTrackData();
}
BENCHMARK(BM_GenerateTrackData2000x5)->Unit(benchmark::kMillisecond);

void BM_LoadChainFile2000x5(benchmark::State& state) {
  TrackChainFile file;
  file.name = "Bench";
  // The file gets a copy of the shared chain with its generated data and is written once, before
  // the timing.
  file.chain = Chain2000();
  const std::string path = (std::filesystem::temp_directory_path() / "kestrova_bench_chain.json").string();
  SaveTrackChainFile(file, path);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  for (auto _ : state) {
    TrackChainLoadResult r = LoadTrackChainFile(path);
    // Without this check a failed load would be timed as a very fast one.
    if (!r.ok) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadChainFile2000x5)->Unit(benchmark::kMillisecond);

void BM_LoadShippedCoastRoad(benchmark::State& state) {
  const std::string path = std::string(KESTROVA_SOURCE_DATA_DIR) + "/tracks/Coast_RaceTrackManagerA.json";
  for (auto _ : state) {
    TrackChainLoadResult r = LoadTrackChainFile(path);
    if (!r.ok) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_LoadShippedCoastRoad)->Unit(benchmark::kMillisecond);

void BM_BuildRoadMeshes2000(benchmark::State& state) {
  const RaceTrackChain& chain = Chain2000();
  size_t triangles = 0;
  for (auto _ : state) {
    auto pieces = BuildTrackPieces(chain);
    // Reset on each pass so that the counter reports one build, not the sum of all. Three indices
    // make a triangle.
    triangles = 0;
    for (const auto& p : pieces) triangles += p.road.triangles.size() / 3 + p.walls.triangles.size() / 3;
    benchmark::DoNotOptimize(pieces);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_BuildRoadMeshes2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrova
