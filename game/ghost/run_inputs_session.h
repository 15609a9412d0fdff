#pragma once
// Records or replays the player's inputs over a whole race session. It sits on an object
// that outlives the race scene (the game's managers) and follows the player's car the race
// spawns, a reload's new car included. It samples after every driver's FixedUpdate and before
// the physics step, so a recording holds exactly what the car applied and a replay overrides
// whatever the controls wrote. Camera and reload presses are seen from what they do (the chase
// camera's view counter moves on, the race goes back to LOAD); a pause is told with NotePress,
// since the game pauses itself too (the first race's choice of controls).
//
// The random numbers are seeded with the file's seed as the race starts loading, so that what
// happened before (a garage, earlier races) does not count. In the game (perRace) every race
// launch starts a new file with a new seed, and the file goes with the race's score to the
// leaderboards.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/ghost/run_inputs.h"
#include "platform/objects.h"

namespace kestrova {

class CarController;

class RunInputsSession : public Component {
 public:
  enum class Mode { Record, Replay };
  Mode mode = Mode::Record;
  // Record: the header to write (steps are appended). Replay: the file's contents.
  RunInputs inputs;
  // Record only: a new file at every race launch, its header from the selection.
  bool perRace = false;

  // The session running now, if any (the controls report presses to it).
  static RunInputsSession* Running();
  // A press of the player's camera, pause or reload control, kept for the coming step. Two
  // pause presses in one step cancel out: a pause stops the steps, so it changes nothing.
  void NotePress(RunPress press);

  std::size_t stepsPlayed() const { return next_; }
  bool finished() const { return mode == Mode::Replay && next_ >= inputs.steps.size(); }

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  Task Sample();
  void Replay(const RunInputStep& step);
  void WatchRace();
  void RaceStartsLoading();
  std::uint8_t pending_ = 0;
  bool seeded_ = false;
  std::size_t next_ = 0;
  int lastCameraCount_ = -1;
  Ref<Component> watchedRace_;
  Subscription reload_;
  Subscription reset_;
  Subscription startLoad_;
};

}  // namespace kestrova
