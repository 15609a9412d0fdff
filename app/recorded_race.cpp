/*
 * Plays a race from start to result inside one call and hands back its outcome, pose and ghost.
 * Inputs and records are settled first, so their errors return before a runtime is built. The
 * runtime then lives in an inner block, where frames are ticked by hand and the results copied out
 * before it is torn down.
 */
#include "app/recorded_race.h"

#include <algorithm>

#include "app/game_runtime.h"
#include "game/core/records_loader.h"
#include "game/debug/debug_options.h"
#include "game/ghost/ghost_recorder.h"
#include "game/race/race_launch.h"
#include "game/race/race_sequence_manager.h"
#include "game/scenes/race/race_session.h"
#include "platform/device.h"
#include "platform/scheduling.h"

namespace kestrova {

// With a limit of 100 and a fallback of 600, a driven car with an end interface gets max(300,
// 1200) = 1200 s; otherwise it gets 100. A challenge limit of 0 or less counts as none and takes
// the fallback.
float DrivenTimeLimit(const ChallengeDefinition& challenge, bool driven, float fallback) {
  const float own = challenge.maxTime > 0 ? challenge.maxTime : fallback;
  if (!driven || challenge.endChallengeInterface < 0) return own;
  return std::max(3 * own, 2 * fallback);
}

RecordedRace RunRecordedRace(RecordedRaceOptions o) {
  RecordedRace run;
  RunInputs replay;
  run.error = PrepareRaceInputs(o.inputs, o.challenge, o.car, o.seed, o.playerAi, replay);
  if (!run.error.empty()) return run;
  // Declared outside the runtime's block, so the profile folder is removed only after the runtime
  // that uses it is gone.
  ScratchFolder profile;
  RunOptions options;
  options.headless = true;
  options.seed = o.seed;
  options.profileDir = profile.path();
  options.dataDir = o.dataDir;
  if (!o.dataDir.empty()) Application::SetDataPath(o.dataDir);
  RecordsResult loaded = LoadPackagedGameRecords();
  if (!loaded.ok()) {
    run.error = "the game records do not load";
    return run;
  }
  const GameRecords& records = *loaded.records;
  RaceChoice choice;
  run.error = ResolveRace(records, Application::dataPath(), o.challenge, o.car, choice);
  if (!run.error.empty()) return run;
  {
    GameRuntime runtime(options);
    DebugOptions::Current().playerIsAi = o.playerAi;
    RegisterRaceContent(runtime.engine(), Application::dataPath(), records);
    GameObject& managers = BuildRaceManagers(records);
    // The session gets the resolved names, so a recording made with the car left empty still
    // stores the actual one.
    RunInputsSession* session =
        AttachRaceInputs(managers, o.inputs, replay, choice.challenge->name, choice.car->ID, o.seed, o.playerAi);
    const float maxTime = DrivenTimeLimit(*choice.challenge, true, o.maxTime);
    managers.AddComponent<RaceScript>()->maxTime = maxTime;
    runtime.engine().Tick(Time::fixedDeltaTime());
    StartRace(choice);

    Ref<GhostRecorder> ghost;
    int driven = 0, afterResults = 0;
    // A bound on frames for a race that never reaches its results: the time limit plus 60 s for
    // what surrounds the drive.
    const long limit = static_cast<long>((maxTime + 60) / Time::fixedDeltaTime());
    for (long frame = 0; frame < limit; ++frame) {
      RaceSequenceManager* race = RaceSequenceManager::instance();
      // Breaks on the third check that sees the results, so two more frames run after they first
      // appear.
      if (race && race->current() >= RaceSequence::RESULTS && ++afterResults > 2) break;
      // Counts only frames from the drive on. With driveFrames 100, a hundred are ticked and the
      // next check stops; with 0 it stops at the first sight of the drive.
      if (race && race->current() >= RaceSequence::DRIVE && o.driveFrames >= 0 && driven++ >= o.driveFrames) break;
      // Tried before each tick until the car exists, so the recorder joins as early as possible.
      if (!ghost) ghost = FollowPlayerPath();
      // The scenes load on worker threads: their jobs are done before each frame, so that a run
      // takes the same frames on any machine.
      WorkerPool::Shared().WaitIdle();
      runtime.engine().Tick(Time::fixedDeltaTime());
      if (o.afterFrame) o.afterFrame();
    }
    RaceSequenceManager* race = RaceSequenceManager::instance();
    const bool finished = race && race->current() >= RaceSequence::RESULTS;
    run.result["challenge"] = choice.challenge->name;
    run.result["car"] = choice.car->ID;
    run.result["outcome"] = !finished ? "running" : race->playerVictory ? "won" : "lost";
    if (race) run.raceTimer = race->raceTimer;
    run.result["playerTime"] = run.raceTimer;
    if (finished) run.result["score"] = race->lastResult.score;
    if (!FinishRaceInputs(session, o.inputs, run.result)) run.error = "the inputs file could not be written";
    // Copied here because the recorder belongs to a car that goes with the runtime.
    if (ghost) {
      run.positions = ghost->positions;
      run.rotations = ghost->rotations;
    }
  }
  // The option is global, so it is put back for whatever runs next in this process.
  DebugOptions::Current().playerIsAi = false;
  return run;
}

}  // namespace kestrova
