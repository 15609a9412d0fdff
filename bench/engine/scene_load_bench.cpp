// An asynchronous load of a 10 000-object scene: its description is read and parsed from a
// file on a worker thread, its objects made on the main thread spread over frames. Reports
// the time until the operation is done and the frames it took.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/log.h"
#include "platform/objects.h"
#include "platform/scenes.h"
#include "platform/scheduling.h"

namespace kestrova {
namespace {

// Times a whole asynchronous scene load, from the request to the operation being done. A text file
// with one object per line is written first, and the "Big" scene reads it back into a shared list
// of these records, from which its build steps make the game objects. Each iteration requests that
// scene, ticks the engine until the load is done, then switches to "Empty" before the next
// request. The file has to stay in place until the last iteration, because every load reads it
// again.
struct Placed {
  std::string name;
  Vector3 position;
};

class Marker : public Component {
 public:
  int index = 0;
};

// Each line holds a name and x, y, z split by spaces, the order in which the scene's reader takes
// them. Object 103 becomes "prop103 51.5 0 6": x grows by 0.5 per object and z starts over after
// every 100.
std::filesystem::path WriteSceneFile(int objects) {
  auto path = std::filesystem::temp_directory_path() / ("kestrova-bench-scene-" + std::to_string(objects) + ".txt");
  std::ofstream out(path);
  for (int i = 0; i < objects; ++i)
    out << "prop" << i << ' ' << i * 0.5f << ' ' << 0 << ' ' << (i % 100) * 2.0f << '\n';
  return path;
}

void BM_AsyncSceneLoad(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Error);
  const int objects = static_cast<int>(state.range(0));
  const auto file = WriteSceneFile(objects);
  Engine engine;
  engine.scenes().RegisterScene("Empty", SceneDefinition{{}, [](SceneBuild&) {}});
  engine.scenes().RegisterScene("Big",
                                SceneDefinition{[file] {
                                                  // This part runs on the worker thread, so it only
                                                  // fills plain records; game objects are left to the
                                                  // build steps.
                                                  auto placed = std::make_shared<std::vector<Placed>>();
                                                  std::ifstream in(file);
                                                  Placed p;
                                                  // Stops at the end of the file or at the first line
                                                  // that does not parse, so a name must not contain
                                                  // spaces.
                                                  while (in >> p.name >> p.position.x >> p.position.y >> p.position.z)
                                                    placed->push_back(p);
                                                  // The type is erased here, so the build function
                                                  // must ask for the same vector type again.
                                                  return std::shared_ptr<void>(placed);
                                                },
                                                [](SceneBuild& build) {
                                                  auto placed = build.data<std::vector<Placed>>();
                                                  constexpr size_t kChunk = 250;
                                                  // 10 000 objects make 40 steps of 250, which can be
                                                  // spread over frames. Each step holds its own shared
                                                  // pointer, so the list lives until the last step is
                                                  // gone.
                                                  for (size_t first = 0; first < placed->size(); first += kChunk)
                                                    build.AddStep([placed, first] {
                                                      // Cuts the last step short when the count is no
                                                      // multiple of 250: with 600 objects the third step
                                                      // covers 500 to 599.
                                                      size_t last = std::min(placed->size(), first + kChunk);
                                                      for (size_t i = first; i < last; ++i) {
                                                        GameObject* go = GameObject::Create((*placed)[i].name);
                                                        go->transform().SetPosition((*placed)[i].position);
                                                        go->AddComponent<Marker>()->index = static_cast<int>(i);
                                                      }
                                                    });
                                                }});
  long long frames = 0, loads = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto op = engine.scenes().LoadSceneAsync("Big");
    while (!op->isDone()) {
      engine.Tick(1.0f / 60.0f);
      ++frames;
      // Frames of a real game leave the worker thread time to hand its result over.
      if (!op->isDone()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // The waits between frames are part of this time, as it runs on the wall clock from the
    // request.
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    ++loads;
    // A file that was missing or only partly read would otherwise show up as a fast load.
    if (engine.liveObjectCount() < objects) state.SkipWithError("the scene did not load its objects");
    state.PauseTiming();
    engine.scenes().LoadScene("Empty");
    state.ResumeTiming();
  }
  // The average per load: 210 frames over 5 loads give 42.
  state.counters["frames"] = loads ? double(frames) / double(loads) : 0;
  state.counters["objects"] = objects;
  std::filesystem::remove(file);
}
BENCHMARK(BM_AsyncSceneLoad)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kestrova
