/*
 * Two endless tasks that wake once per fixed step: one appends the car's inputs and the pending
 * presses to a list, the other writes such a list back to the car.
 */
#include "game/ghost/run_inputs_tracks.h"

#include "platform/scheduling.h"
#include "platform/vehicle.h"

namespace kestrova {

void RunInputsRecorder::Start() { StartTask(Sample()); }

Task RunInputsRecorder::Sample() {
  for (;;) {
    co_await NextFixedStep{};
    CarController* car = GetComponent<CarController>();
    if (!car) continue;
    inputs.steps.push_back(
        {car->throttleInput, car->brakeInput, car->steerInput, car->handbrakeInput, pending_});
    pending_ = 0;
  }
}

void RunInputsPlayer::Start() { StartTask(Play()); }

Task RunInputsPlayer::Play() {
  for (;;) {
    co_await NextFixedStep{};
    CarController* car = GetComponent<CarController>();
    if (!car) continue;
    // Its zero defaults apply once the list is used up, so the car does not keep the last inputs.
    RunInputStep step;
    if (next_ < inputs.steps.size()) step = inputs.steps[next_++];
    car->throttleInput = step.throttle;
    car->brakeInput = step.brake;
    car->steerInput = step.steering;
    car->handbrakeInput = step.handbrake;
    if (step.presses != 0) onPresses.Invoke(step.presses);
  }
}

}  // namespace kestrova
