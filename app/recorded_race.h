#pragma once
// One headless race run the way `kestrova race` runs it, from the loading screen on, with its
// inputs recorded to or replayed from an inputs file and the player car's pose sampled at
// every physics step as its ghost. The ghost tool and the replay tests stand on it.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/race_inputs.h"
#include "game/core/challenge_definition.h"
#include "platform/math.h"

namespace kestrova {

struct RecordedRaceOptions {
  std::string challenge;  // empty with an inputs file to replay: the file's
  std::string car;        // empty: the challenge's own car (or the file's)
  unsigned seed = 1;
  bool playerAi = true;              // the computer drives the player's car (a replay takes the file's)
  RaceInputsArgs inputs;             // record to and replay from
  int driveFrames = -1;              // steps driven before the run stops; -1: until the results
  float maxTime = 600;               // s of race time before an unfinished drive ends as lost, when the
                                     // challenge sets no limit of its own
  std::string dataDir;               // empty: the packaged data
  std::function<void()> afterFrame;  // called after every frame of the race
};

struct RecordedRace {
  std::string error;      // empty when the run went through
  nlohmann::json result;  // finalPose, inputSteps, outcome ("won", "lost", "running"), score once finished
  float raceTimer = 0;
  std::vector<Vector3> positions;  // the ghost: one pose per physics step from the spawn
  std::vector<Quaternion> rotations;
};

RecordedRace RunRecordedRace(RecordedRaceOptions options);

// The race time after which a run is called lost, as `kestrova race` sets it: the challenge's
// own limit (else `fallback`), and for a driven car with an end interface room to finish.
float DrivenTimeLimit(const ChallengeDefinition& challenge, bool driven, float fallback);

}  // namespace kestrova
