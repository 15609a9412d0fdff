#include "game/ghost/run_inputs_session.h"

#include <random>

#include "game/core/car_custo.h"
#include "game/core/game_manager.h"
#include "game/core/race_outcome.h"
#include "game/debug/debug_options.h"
#include "game/race/race_launch.h"
#include "game/race/race_sequence_manager.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/scheduling.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {

Ref<RunInputsSession> gRunning;

// The player's car once the race has spawned it.
CarController* PlayerCar() {
  RaceLaunch* launch = RaceLaunch::instance();
  GameObject* player = launch ? launch->playerCar.get() : nullptr;
  return player ? player->GetComponent<CarController>() : nullptr;
}

}  // namespace

RunInputsSession* RunInputsSession::Running() { return gRunning.get(); }

void RunInputsSession::NotePress(RunPress press) {
  if (press == kPressPause)
    pending_ = static_cast<std::uint8_t>(pending_ ^ press);
  else
    pending_ = static_cast<std::uint8_t>(pending_ | press);
}

void RunInputsSession::Start() {
  gRunning = this;
  if (RaceLaunch* launch = RaceLaunch::instance())
    startLoad_ = launch->onStartLoadEvent.Subscribe([this] { RaceStartsLoading(); });
  else
    Log::Warning("No race launch: the run's random numbers are not seeded with its file");
  if (perRace) {
    RaceOutcome::SetRunSource([this](const std::string& challenge) {
      if (inputs.challenge != challenge || inputs.steps.empty()) return std::string();
      // The last scored run of each challenge stays in the profile, to be looked at or raced.
      const std::string folder = Files::Join(Application::persistentDataPath(), "Runs");
      if (Files::CreateDirectories(folder)) SaveRunInputs(Files::Join(folder, challenge + ".inputs"), inputs);
      return WriteRunInputs(inputs);
    });
  }
  StartTask(Sample());
}

void RunInputsSession::OnDestroy() {
  if (gRunning.get() == this) gRunning.reset();
  if (perRace) RaceOutcome::SetRunSource({});
}

void RunInputsSession::RaceStartsLoading() {
  if (mode == Mode::Record && perRace) {
    GameManager* gm = GameManager::instance();
    const ChallengeDefinition* challenge = gm ? gm->SelectedChallenge() : nullptr;
    const CarCusto* car = gm ? gm->SelectedCar() : nullptr;
    inputs = RunInputs{};
    inputs.seed = std::random_device{}();
    inputs.challenge = challenge ? challenge->name : "";
    inputs.car = car && car->carDefRef ? car->carDefRef->ID : "";
    inputs.steps.reserve(30000);
    pending_ = 0;
    seeded_ = false;
  }
  // A reload within a recorded or replayed file goes on with the numbers where they are.
  if (seeded_) return;
  Random::InitState(inputs.seed);
  seeded_ = true;
}

void RunInputsSession::WatchRace() {
  RaceSequenceManager* race = RaceSequenceManager::instance();
  if (watchedRace_.get() == race) return;
  watchedRace_ = race;
  reload_ = race ? race->onLoadEvent.Subscribe([this] {
    if (mode == Mode::Record) NotePress(kPressReload);
  })
                 : Subscription();
  reset_ = race ? race->onPlayerResetRequest.Subscribe([this] {
    if (mode == Mode::Record) NotePress(kPressReset);
  })
                : Subscription();
}

void RunInputsSession::Update() {
  WatchRace();
  if (mode != Mode::Record) return;
  const ChaseCamera* camera = VehicleSettings::Get().activePlayerCamera.get();
  const int count = camera ? camera->cameraSwitchCount : -1;
  if (camera && lastCameraCount_ >= 0 && count != lastCameraCount_) NotePress(kPressCamera);
  lastCameraCount_ = count;
}

Task RunInputsSession::Sample() {
  for (;;) {
    co_await NextFixedStep{};
    if (mode == Mode::Record) {
      CarController* car = PlayerCar();
      if (!car) continue;
      // Who drives is settled once the car is there (the developer console may hand it over
      // while the race loads).
      if (perRace && inputs.steps.empty()) inputs.computerDriven = DebugOptions::Current().playerIsAi;
      inputs.steps.push_back({car->throttleInput, car->brakeInput, car->steerInput, car->handbrakeInput, pending_});
      pending_ = 0;
    } else if (PlayerCar() && next_ < inputs.steps.size()) {
      Replay(inputs.steps[next_++]);
      // The player's car puts itself back on the road in its own step, before this sample:
      // ask it one step ahead, as the reset key did.
      if (next_ < inputs.steps.size() && (inputs.steps[next_].presses & kPressReset))
        if (RaceSequenceManager* race = RaceSequenceManager::instance()) race->onPlayerResetRequest.Invoke();
    } else if (CarController* car = PlayerCar()) {
      // After the last step the car gets no input.
      car->throttleInput = car->brakeInput = car->steerInput = car->handbrakeInput = 0;
    }
  }
}

void RunInputsSession::Replay(const RunInputStep& step) {
  // A reload first, so that the step's inputs go to the car it spawns.
  if (step.presses & kPressReload)
    if (RaceSequenceManager* race = RaceSequenceManager::instance()) race->ReloadRace();
  // A replay runs through: pauses stopped no step when recorded, so they are left out.
  if (step.presses & kPressCamera)
    if (ChaseCamera* camera = VehicleSettings::Get().activePlayerCamera.get()) camera->ChangeCamera();
  CarController* car = PlayerCar();
  if (!car) return;
  car->throttleInput = step.throttle;
  car->brakeInput = step.brake;
  car->steerInput = step.steering;
  car->handbrakeInput = step.handbrake;
}

}  // namespace kestrova
