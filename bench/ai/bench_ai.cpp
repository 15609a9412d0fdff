// The computer drivers' cost. AiControllerStep: one AICarController's physics step (placing
// the car on the track, the look-ahead, speed and steering, the feed) beside the vehicle's own
// step (VehicleStep, one car's share of the physics step with no driver). Circuit: a whole
// engine step with N computer cars lapping the circuit, their five sensor volumes each
// included, with `perCar` the step's time over N; CircuitWithoutSensors the same race with the
// sensor volumes off. The bare-Bullet step of the same number of cars is bench_physics'
// BareBullet/N.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "game/ai/ai_car_controller.h"
#include "game/core/challenge_definition.h"
#include "game/core/game_manager.h"
#include "game/core/template_catalog.h"
#include "game/race/race_sequence_manager.h"
#include "game/scenes/track/track_scenes.h"
#include "game/track/race_track_manager.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scenes.h"
#include "platform/scheduling.h"
#include "platform/vehicle.h"

namespace kestrova {
namespace {

constexpr float kStep = 0.02f;

// The circuit with `cars` computer cars spread round it, driving; warmed up for `warmup` steps.
struct CircuitRace {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  std::unique_ptr<PhysicsWorld> physics = std::make_unique<PhysicsWorld>(*engine);
  ChallengeDefinition challenge;
  std::vector<AICarController*> drivers;

  CircuitRace(int cars, bool drive, bool sensors = true, int warmup = 150) {
    Log::SetConsoleLevel(LogLevel::Error);
    VehicleSettings::Get().Reset();
    RegisterTrackScenes(*engine, KESTROVA_SOURCE_DATA_DIR);
    engine->scenes().LoadScene("Race_Circuit");
    RaceTrackManager* track = RaceTrackManager::instance();
    challenge.name = "Bench_Challenge";
    challenge.type = ChallengeType::TEST_DRIVE;
    GameManager* gm = GameManager::instance();
    if (!gm) gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
    gm->validChallenges = {&challenge};
    gm->challengeSelectedIndex = 0;
    RaceSequenceManager* race = RaceSequenceManager::instance();
    if (!race) race = GameObject::Create("RaceSequenceManager")->AddComponent<RaceSequenceManager>();
    race->InitializeTimeGaps();
    const int n = track->GetInterfaceCount();
    for (int i = 0; i < cars; ++i) {
      const TrackInterface& ti = *track->GetInterface((2 + i * n / std::max(cars, 1)) % n);
      const RaceLineNode& lane = *ti.GetMatchingRaceLineNode(i % 2);
      CarController* car = CreateCar(TuningForCar("default"), lane.position() + Vector3{0, 0.5f, 0}, ti.rotation());
      if (!drive) continue;
      auto* ai = car->gameObject().AddComponent<AICarController>();
      ai->isOpponent = true;
      ai->smoothedSteer = false;
      ai->CurrRLN = i % 2;
      drivers.push_back(ai);
      if (!sensors)
        for (Transform* child : car->transform().children())
          if (child->gameObject().layer == LayerMask::NameToLayer("Car Trigger")) child->gameObject().SetActive(false);
    }
    engine->Tick(kStep);
    race->SetCurrent(RaceSequence::DRIVE);
    for (int i = 0; i < warmup; ++i) engine->Tick(kStep);
  }
  ~CircuitRace() {
    drivers.clear();
    physics.reset();
    engine.reset();
    TemplateCatalog::Clear();
    VehicleSettings::Get().Reset();
  }
};

void AiControllerStep(benchmark::State& state) {
  CircuitRace race(1, true);
  AICarController& ai = *race.drivers.front();
  const int stepsPerRound = 50;
  std::int64_t calls = 0;
  for (auto _ : state) {
    // The controller's own work, call by call, between real steps of the race.
    state.PauseTiming();
    race.engine->Tick(kStep);
    state.ResumeTiming();
    for (int i = 0; i < stepsPerRound; ++i) ai.FixedUpdate();
    calls += stepsPerRound;
  }
  state.SetItemsProcessed(calls);
  state.counters["us_per_step"] =
      benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void VehicleStep(benchmark::State& state) {
  CircuitRace race(1, false);
  for (auto _ : state) race.physics->FixedStep(kStep);
}

void CircuitSteps(benchmark::State& state, bool sensors) {
  const int cars = static_cast<int>(state.range(0));
  CircuitRace race(cars, true, sensors);
  std::int64_t steps = 0;
  for (auto _ : state) {
    race.engine->Tick(kStep);
    ++steps;
  }
  state.counters["cars"] = cars;
  state.counters["perCar_us"] =
      benchmark::Counter(static_cast<double>(steps * cars), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Circuit(benchmark::State& state) { CircuitSteps(state, true); }
// The same race with the sensor volumes switched off: the difference is what the sensors cost.
void CircuitWithoutSensors(benchmark::State& state) { CircuitSteps(state, false); }

BENCHMARK(AiControllerStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(VehicleStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(Circuit)->Arg(1)->Arg(14)->Unit(benchmark::kMicrosecond);
BENCHMARK(CircuitWithoutSensors)->Arg(14)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrova
