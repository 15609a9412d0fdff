// Reading each car's model file (tinygltf, then the game's meshes), and building a car from the
// loaded model as a template does.
#include <benchmark/benchmark.h>

#include <string>

#include "game/scenes/models/car_model.h"
#include "platform/engine/engine.h"
#include "platform/log.h"
#include "platform/models.h"

namespace kestrova {
namespace {

const char* const kCars[] = {"Q58", "RZ64", "MIRO", "Q17", "HL5", "DRN", "KB2"};

void BM_CarModelLoad(benchmark::State& state) {
  const std::string car = kCars[state.range(0)];
  state.SetLabel(car);
  const std::string path = std::string(KESTROVA_SOURCE_DATA_DIR) + "/models/" + car + ".glb";
  long triangles = 0;
  for (auto _ : state) {
    ModelResult r = LoadModelFile(path);
    if (!r.model) {
      state.SkipWithError(r.error.c_str());
      return;
    }
    triangles = r.model->triangles;
  }
  state.counters["triangles_all_levels"] = static_cast<double>(triangles);
}
BENCHMARK(BM_CarModelLoad)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BM_CarModelBuild(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Error);
  Engine engine;
  models::BuildCarModel("Q58", {}, "warm");  // the file is read once per run
  for (auto _ : state) {
    GameObject* car = models::BuildCarModel("Q58", {}, "Q58");
    DestroyImmediate(car);
  }
}
BENCHMARK(BM_CarModelBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrova
