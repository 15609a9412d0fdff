#pragma once
// Records and replays the inputs of the player's car, one entry per physics step. Both sample
// after every driver's FixedUpdate and before the physics step, so a recording holds exactly
// what the car applied and a replay overrides whatever the controls wrote.

#include <cstddef>
#include <cstdint>

#include "game/ghost/run_inputs.h"
#include "platform/objects.h"

namespace kestrova {

class CarController;

// On the player's car. The header fields of `inputs` are the caller's; steps are appended.
class RunInputsRecorder : public Component {
 public:
  RunInputs inputs;

  // A camera, pause or reload press of the player, kept for the coming step.
  void NotePress(RunPress press) { pending_ = static_cast<std::uint8_t>(pending_ | press); }

  void Start() override;

 private:
  Task Sample();
  std::uint8_t pending_ = 0;
};

// On the player's car: drives it from `inputs`; after the last step the car gets no input.
class RunInputsPlayer : public Component {
 public:
  RunInputs inputs;
  // Raised with the presses of a step that has any (the race acts on camera, pause, reload).
  Event<std::uint8_t> onPresses;

  std::size_t stepsPlayed() const { return next_; }
  bool finished() const { return next_ >= inputs.steps.size(); }

  void Start() override;

 private:
  Task Play();
  std::size_t next_ = 0;
};

}  // namespace kestrova
