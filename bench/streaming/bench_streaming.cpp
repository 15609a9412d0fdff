// Streaming, traffic and ghosts under load:
// - BM_CoastDrive20Laps: a headless 20-lap drive of the coast road with its portion scenes
//   streaming and the traffic placing cars; the resident memory after each lap (it must not
//   grow lap over lap) and the worst frame in which a portion's objects were created.
// - BM_GhostRecordStep: what the ghost recorder costs each physics step.
// - BM_GhostFileRead10Minutes / Write: a ten-minute run's ghost file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "game/core/scene_names.h"
#include "game/ghost/ghost_file.h"
#include "game/ghost/ghost_recorder.h"
#include "game/race/race_sequence_manager.h"
#include "game/scenes/streaming/portion_scenes.h"
#include "game/scenes/track/track_scenes.h"
#include "game/streaming/rtl_manager.h"
#include "game/track/race_track_manager.h"
#include "game/traffic/traffic_manager.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scenes.h"
#include "platform/scheduling.h"
#include "platform/vehicle.h"

namespace kestrova {
namespace {

// Resident and peak resident memory of the process, in kB.
long StatusField(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  // The colon is part of the key so that a field whose name only begins with the same letters does
  // not match. The number parser skips the padding before the value and stops at the unit after
  // it. A missing file or field gives 0.
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return 0;
}

// The car is not driven by the simulation: each step moves it along the line between track
// interfaces and then ticks the engine, so every lap covers the same road at the same speed and
// the laps' memory can be compared.
void BM_CoastDrive20Laps(benchmark::State& state) {
  Log::SetConsoleLevel(LogLevel::Error);
  const std::string coast(scene_names::kCoastRoad);
  for (auto _ : state) {
    Engine engine;
    PhysicsWorld physics(engine);
    RegisterTrackScenes(engine, KESTROVA_SOURCE_DATA_DIR);
    RegisterPortionScenes(engine, KESTROVA_SOURCE_DATA_DIR, coast);
    TrafficManager::InstallLookup();
    auto op = engine.scenes().LoadSceneAsync(coast);
    // A finished scene load is not enough: the drive also needs the streaming manager and two
    // loaded portions. The manager is tested for null before its list is read. Each pass ticks the
    // engine and then sleeps 1 ms, which leaves background loading time to run; after 20000 ticks,
    // at least 20 s, the benchmark gives up.
    for (int wait = 0; !op->isDone() || !RTLManager::Get() || RTLManager::Get()->loadedPortions.size() < 2; ++wait) {
      if (wait == 20000) {
        state.SkipWithError("the coast road's first portions did not load");
        return;
      }
      engine.Tick(0.02f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    RaceTrackManager* track = RaceTrackManager::instance();
    const int n = track->GetInterfaceCount();
    // The car starts at interface 40, the same index the drive below starts from, so the first
    // step is not a jump.
    CarController* player = CreateCar(TuningForCar("default"), track->GetInterface(40)->position(), {}, "Player");
    player->gameObject().tag = "Player";
    // Control and gravity are off because the loop sets the car's position itself; otherwise the
    // physics would pull it off the line between steps.
    player->canControl = false;
    player->GetComponent<Rigidbody>()->SetUseGravity(false);
    VehicleSettings::Get().SetActivePlayerVehicle(player);
    if (!RaceSequenceManager::instance()) GameObject::Create("Race")->AddComponent<RaceSequenceManager>();
    RaceSequenceManager* race = RaceSequenceManager::instance();
    auto* traffic = static_cast<TrafficManager*>(RaceSequenceManager::trafficManagerOf(track->gameObject()));
    traffic->SetEnabled(true);
    int trafficOnRoad = 0;
    race->SetCurrent(RaceSequence::SPAWN);
    race->SetCurrent(RaceSequence::DRIVE);

    bool portionBuilt = false;
    // The subscription stays in a local so that it lasts for the whole drive. The underscore after
    // the track's portion ID keeps out scenes whose names merely start with the same ID.
    Subscription loaded = engine.scenes().sceneLoaded.Subscribe([&](Scene& s, LoadSceneMode) {
      if (s.name().rfind(PortionTrackID(coast) + "_", 0) == 0) portionBuilt = true;
    });
    double worstPortionFrame = 0, worstFrame = 0;
    long portionLoads = 0, frames = 0;
    std::vector<long> rssAfterLap;
    const float speed = 60;  // m/s along the road
    int at = 40;
    // Distance in metres past interface `at`. Both carry over from lap to lap, so the drive has no
    // seam; `at` is never wrapped, which is why each lookup takes it modulo `n`.
    float along = 0;
    for (int lap = 0; lap < 20; ++lap) {
      for (int passed = 0; passed < n;) {
        const Vector3 a = track->GetInterface(at % n)->position(), b = track->GetInterface((at + 1) % n)->position();
        // One step is 60 * 0.02 = 1.2 m. With a 10 m gap, eight steps reach 9.6 m and the ninth
        // 10.8 m, which moves on to the next interface with 0.8 m carried over.
        along += speed * 0.02f;
        while (along > Vector3::Distance(a, b) && passed < n) {
          along -=
              Vector3::Distance(track->GetInterface(at % n)->position(), track->GetInterface((at + 1) % n)->position());
          ++at, ++passed;
        }
        // Read again because the loop above may have moved `at` on.
        const Vector3 from = track->GetInterface(at % n)->position(),
                      to = track->GetInterface((at + 1) % n)->position();
        // The 0.01 m floor prevents a division by zero where two interfaces share a position.
        const Vector3 p = Vector3::Lerp(from, to, along / std::max(Vector3::Distance(from, to), 0.01f));
        player->transform().SetPositionAndRotation(p + Vector3{0, 0.6f, 0}, Quaternion::LookRotation(to - from));
        // Cleared right before the tick and read right after it, so a portion scene is charged to
        // the frame that loaded it. The clock covers the tick alone, not the placing of the car.
        portionBuilt = false;
        const auto t0 = std::chrono::steady_clock::now();
        engine.Tick(0.02f);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        worstFrame = std::max(worstFrame, ms);
        trafficOnRoad = std::max(trafficOnRoad, traffic->activeCarCount());
        // The flag holds one yes or no per frame, so two portions arriving in the same tick count
        // as one load.
        if (portionBuilt) {
          ++portionLoads;
          worstPortionFrame = std::max(worstPortionFrame, ms);
        }
        ++frames;
      }
      // One sample per lap, so index 1 below is lap 2 and the last entry is lap 20.
      rssAfterLap.push_back(StatusField("VmRSS"));
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["portionLoads"] = static_cast<double>(portionLoads);
    state.counters["maxTrafficOnRoad"] = trafficOnRoad;
    state.counters["worstPortionFrameMs"] = worstPortionFrame;
    state.counters["worstFrameMs"] = worstFrame;
    state.counters["rssLap2MB"] = rssAfterLap[1] / 1024.0;
    state.counters["rssLap20MB"] = rssAfterLap.back() / 1024.0;
    // There are 18 laps between the two samples. Starting from lap 2 keeps what the first lap
    // loads and retains out of the growth: 500000 kB after lap 2 and 503600 kB after lap 20 give
    // 200 kB a lap.
    state.counters["rssGrowthPerLapKB"] = (rssAfterLap.back() - rssAfterLap[1]) / 18.0;
    state.counters["peakRssMB"] = StatusField("VmHWM") / 1024.0;
  }
}
// One iteration is the whole drive. The counters are set inside the loop, so a further iteration
// would overwrite them.
BENCHMARK(BM_CoastDrive20Laps)->Iterations(1)->Unit(benchmark::kSecond);

void BM_GhostRecordStep(benchmark::State& state) {
  Engine engine;
  GameObject* car = GameObject::Create("Car");
  auto* recorder = car->AddComponent<GhostRecorder>();
  recorder->StartReplay();
  for (auto _ : state) {
    // Recording restarts at the reserved sample count with the clock stopped, so neither the
    // restart nor a growing buffer enters the cost of a step.
    if (recorder->positions.size() == GhostRecorder::kReservedSamples) {
      state.PauseTiming();
      recorder->StartReplay();
      state.ResumeTiming();
    }
    // The sample count serves as the x position, so the car has moved at each recorded step.
    car->transform().SetPosition({static_cast<float>(recorder->positions.size()), 0, 1});
    recorder->FixedUpdate();
  }
  // Reads 1 when the buffer still has exactly its reserved capacity, 0 when it was reallocated to
  // another size.
  state.counters["capacityKept"] = recorder->positions.capacity() == GhostRecorder::kReservedSamples;
}
BENCHMARK(BM_GhostRecordStep);

// Ten minutes of 0.02 s steps along a winding line.
std::string TenMinuteGhost() {
  std::vector<Vector3> positions;
  std::vector<Quaternion> rotations;
  // 30000 steps of 0.02 s make 600 s. The path circles at a radius of 800 m about once every 63 s,
  // and the yaw of 5.7 degrees a second is close to the circle's own 0.1 radians a second.
  for (int i = 0; i < 30000; ++i) {
    const float t = static_cast<float>(i) * 0.02f;
    positions.push_back({std::sin(t * 0.1f) * 800.0f, 3.0f + std::sin(t) * 0.2f, std::cos(t * 0.1f) * 800.0f});
    rotations.push_back(Quaternion::AngleAxis(t * 5.7f, Vector3::up()));
  }
  return WriteGhostText(positions, rotations);
}

void BM_GhostFileRead10Minutes(benchmark::State& state) {
  const std::string text = TenMinuteGhost();
  for (auto _ : state) {
    GhostReadResult r = ParseGhostText(text);
    benchmark::DoNotOptimize(r.track.positions.data());
  }
  state.counters["fileKB"] = text.size() / 1024.0;
}
BENCHMARK(BM_GhostFileRead10Minutes)->Unit(benchmark::kMillisecond);

void BM_GhostFileWrite10Minutes(benchmark::State& state) {
  // The track to write comes from parsing a generated file once, outside the timing, so the loop
  // measures writing alone.
  GhostReadResult r = ParseGhostText(TenMinuteGhost());
  for (auto _ : state) benchmark::DoNotOptimize(WriteGhostText(r.track.positions, r.track.rotations).size());
}
BENCHMARK(BM_GhostFileWrite10Minutes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrova
