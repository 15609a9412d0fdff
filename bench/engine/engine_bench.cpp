// The engine core's running costs: one Update dispatch per component among 10 000 active
// ones, an event heard by 100 listeners, resuming 10 000 waiting tasks, and instantiating a
// template of 50 objects. Targets: dispatch <= 20 ns a component, a resume <= 50 ns,
// an instantiation <= 20 us.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/log.h"
#include "platform/objects.h"
#include "platform/scheduling.h"

namespace kestrova {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Counts per unit: shown as seconds per item of `count` items per iteration.
benchmark::Counter PerItem(double count) {
  return benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct Quiet {
  Quiet() { Log::SetConsoleLevel(LogLevel::Error); }
};

class Spinner : public Component {
 public:
  void Update() override { ++turns; }
  long long turns = 0;
};

void BM_UpdateDispatch(benchmark::State& state) {
  Quiet quiet;
  const int n = static_cast<int>(state.range(0));
  Engine engine;
  for (int i = 0; i < n; ++i) GameObject::Create("spinner")->AddComponent<Spinner>();
  engine.Tick(kFrame);  // Start runs once, outside the measure
  for (auto _ : state) engine.Tick(kFrame);
  state.counters["per_component"] = PerItem(n);
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_EventInvoke(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Event<int> event;
  long long sum = 0;
  std::vector<Subscription> subs;
  for (int i = 0; i < n; ++i) subs.push_back(event.Subscribe([&sum](int v) { sum += v; }));
  for (auto _ : state) event.Invoke(1);
  benchmark::DoNotOptimize(sum);
  state.counters["per_listener"] = PerItem(n);
}
BENCHMARK(BM_EventInvoke)->Arg(100);

class Owner : public Component {};

Task WaitForever() {
  for (;;) co_await NextFrame{};
}

void BM_TaskResume(benchmark::State& state) {
  Quiet quiet;
  const int n = static_cast<int>(state.range(0));
  Engine engine;
  Owner* owner = GameObject::Create("owner")->AddComponent<Owner>();
  for (int i = 0; i < n; ++i) owner->StartTask(WaitForever());
  engine.Tick(kFrame);
  for (auto _ : state) engine.Tick(kFrame);
  state.counters["per_resume"] = PerItem(n);
}
BENCHMARK(BM_TaskResume)->Arg(10000)->Unit(benchmark::kMicrosecond);

class Part : public Component {
 public:
  float value = 0;
};

void BM_InstantiatePrefab(benchmark::State& state) {
  Quiet quiet;
  const int objects = static_cast<int>(state.range(0));
  Engine engine;
  // A car-like tree: a root with a part per child, two levels deep.
  Prefab prefab("Car", [objects](GameObject& root) {
    root.AddComponent<Part>();
    Transform* group = nullptr;
    for (int i = 1; i < objects; ++i) {
      GameObject* child = GameObject::Create("part");
      child->AddComponent<Part>()->value = float(i);
      if (i % 7 == 1) {
        child->transform().SetParent(&root.transform(), false);
        group = &child->transform();
      } else {
        child->transform().SetParent(group, false);
      }
    }
  });
  std::vector<GameObject*> made;
  made.reserve(256);
  for (auto _ : state) {
    made.push_back(Instantiate(prefab, Vector3{1, 0, 2}));
    if (made.size() == 256) {
      state.PauseTiming();
      for (GameObject* go : made) DestroyImmediate(go);
      made.clear();
      engine.Tick(0);  // frees the destroyed objects, as a frame would
      state.ResumeTiming();
    }
  }
  for (GameObject* go : made) DestroyImmediate(go);
  state.counters["objects"] = objects;
}
BENCHMARK(BM_InstantiatePrefab)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrova
