#pragma once
// The inputs files of `kestrova race`: --record-inputs FILE writes what the run needs to be
// simulated again (seed, car, challenge, the player's inputs per physics step); --inputs FILE
// drives the player's car from such a file instead of the controls.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "game/ghost/run_inputs.h"

namespace kestrova {

class GameObject;
class GhostRecorder;
class RunInputsSession;

struct RaceInputsArgs {
  std::string record;  // --record-inputs FILE
  std::string replay;  // --inputs FILE
};

// Before the run: reads the replayed file and takes its challenge, car, seed and driver, which
// must agree with any given on the command line. Answers an error message, empty when all is well.
std::string PrepareRaceInputs(const RaceInputsArgs& args, std::string& challenge, std::string& car, unsigned& seed,
                              bool& playerAi, RunInputs& replay);

// Puts the recording or replaying session on the race's managers (nothing without either file).
RunInputsSession* AttachRaceInputs(GameObject& managers, const RaceInputsArgs& args, const RunInputs& replay,
                                   const std::string& challenge, const std::string& car, unsigned seed, bool playerAi);

// The recorder of the player car's path (one pose per physics step from its spawn, as its
// ghost), put on the car the race spawned; null until there is one.
GhostRecorder* FollowPlayerPath();

// A folder of the run's own (a copy of `copyFrom`, when given) that is thrown away after it, so
// that the run leaves no trace in the player's profile.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& copyFrom = "");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// After the run: writes the recorded file and adds the player's final pose (bit for bit) to the
// result line. False when the file could not be written.
bool FinishRaceInputs(RunInputsSession* session, const RaceInputsArgs& args, nlohmann::json& result);

}  // namespace kestrova
