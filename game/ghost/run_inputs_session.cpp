#include "game/ghost/run_inputs_session.h"

#include "game/race/race_launch.h"
#include "game/race/race_sequence_manager.h"
#include "platform/scheduling.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {
Ref<RunInputsSession> gRunning;
}

RunInputsSession* RunInputsSession::Running() { return gRunning.get(); }

void RunInputsSession::NotePress(RunPress press) {
  if (press == kPressPause)
    pending_ = static_cast<std::uint8_t>(pending_ ^ press);
  else
    pending_ = static_cast<std::uint8_t>(pending_ | press);
}

void RunInputsSession::Start() {
  gRunning = this;
  StartTask(Sample());
}

void RunInputsSession::OnDestroy() {
  if (gRunning.get() == this) gRunning.reset();
}

Task RunInputsSession::Sample() {
  for (;;) {
    co_await NextFixedStep{};
    RaceLaunch* launch = RaceLaunch::instance();
    GameObject* player = launch ? launch->playerCar.get() : nullptr;
    CarController* car = player ? player->GetComponent<CarController>() : nullptr;
    if (!car) continue;
    if (mode == Mode::Record) {
      inputs.steps.push_back({car->throttleInput, car->brakeInput, car->steerInput, car->handbrakeInput, pending_});
      pending_ = 0;
    } else {
      Replay(*car);
    }
  }
}

void RunInputsSession::Replay(CarController& car) {
  RunInputStep step;
  if (next_ < inputs.steps.size()) step = inputs.steps[next_++];
  car.throttleInput = step.throttle;
  car.brakeInput = step.brake;
  car.steerInput = step.steering;
  car.handbrakeInput = step.handbrake;
  // A replay runs through: pauses stopped no step when recorded, so they are left out.
  if (step.presses & kPressCamera)
    if (ChaseCamera* camera = VehicleSettings::Get().activePlayerCamera.get()) camera->ChangeCamera();
  if (step.presses & kPressReload)
    if (RaceSequenceManager* race = RaceSequenceManager::instance()) race->ReloadRace();
}

}  // namespace kestrova
