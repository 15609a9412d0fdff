#include "app/race_command.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include "app/command_line.h"
#include "app/game_runtime.h"
#include "app/race_inputs.h"
#include "app/race_telemetry.h"
#include "game/ai/abstract_car_controller.h"
#include "game/core/records_loader.h"
#include "game/debug/debug_options.h"
#include "game/driving/player_car_controller.h"
#include "game/ghost/ghost_file.h"
#include "game/ghost/ghost_recorder.h"
#include "game/helpers/person_driver.h"
#include "game/race/race_launch.h"
#include "game/race/race_sequence_manager.h"
#include "game/scenes/race/race_console.h"
#include "game/scenes/race/race_session.h"
#include "game/streaming/loading.h"
#include "platform/device.h"
#include "platform/engine/engine.h"
#include "platform/input/scripted_input.h"
#include "platform/log.h"
#include "platform/scheduling.h"

namespace kestrova {

namespace {
struct RaceArgs {
  std::string challenge;
  std::string car;
  bool playerAi = false;
  bool personDriver = false;
  bool noSave = false;
  bool all = false;
  bool realtime = false;
  std::string json;
  RaceInputsArgs inputs;
  RunInputs replay;       // the --inputs file, once read
  std::string telemetry;  // --telemetry FILE.csv
  std::string ghost;      // --ghost FILE
};

// The physics steps from the start of the countdown to the results: what a run and its replay
// share whether it was watched or not (loading and the results screen take what they take).
class RaceStepCount : public Component {
 public:
  long steps = 0;
  void FixedUpdate() override {
    const RaceSequenceManager* race = RaceSequenceManager::instance();
    if (race && (race->current() == RaceSequence::COUNTDOWN || race->current() == RaceSequence::DRIVE)) ++steps;
  }
};

// Without a limit of its own a drive still ends: a car left standing would never finish.
constexpr float kDefaultTimeLimit = 600;

// The race time after which the run is called lost. A car nobody drives stands, and a test
// drive has no end interface: both end at the challenge's maxTime. A driven car gets room to
// finish however long the run really is (some need a lap before their end interface counts).
float DriveTimeLimit(const ChallengeDefinition& challenge, bool driven) {
  const float own = challenge.maxTime > 0 ? challenge.maxTime : kDefaultTimeLimit;
  if (!driven || challenge.endChallengeInterface < 0) return own;
  return std::max(3 * own, 2 * kDefaultTimeLimit);
}
// Frames allowed from the launch to the end of the drive's time limit, beyond the race time.
constexpr long kLaunchFrames = 3000;

// The opponent's finishing time, or when it has not arrived the estimate the results screen
// shows; the ghost's time for a time attack; null for the runs without a rival.
nlohmann::json RivalTime(const ChallengeDefinition& challenge, const RaceSequenceManager* race) {
  if (!race) return nullptr;
  switch (challenge.type) {
    case ChallengeType::RACE:
      return race->opponentTimer > 0 ? race->opponentTimer : race->raceTimer + std::fabs(race->currentTimeGap);
    case ChallengeType::TIME_ATTACK: return challenge.targetScore;
    default: return nullptr;
  }
}

nlohmann::json Summary(const RaceChoice& choice, const RaceSequenceManager* race, bool timedOut, long frames,
                       double wallSeconds) {
  nlohmann::json out;
  out["challenge"] = choice.challenge->name;
  out["car"] = choice.car->ID;
  out["type"] = ToString(choice.challenge->type);
  const bool reached = race && race->current() >= RaceSequence::RESULTS;
  const RaceResult result = race ? race->lastResult : RaceResult{};
  // A test drive has no winner: it is over, neither won nor lost.
  const bool testDrive = choice.challenge->type == ChallengeType::TEST_DRIVE;
  out["outcome"] = !reached           ? "error"
                   : testDrive        ? "finished"
                   : result.destroyed ? "destroyed"
                   : result.won       ? "won"
                                      : "lost";
  out["score"] = result.score;
  out["scoreText"] = result.scoreText;
  out["playerTime"] = race ? race->raceTimer : 0.0f;
  out["rivalTime"] = RivalTime(*choice.challenge, race);
  int laps = 0;
  if (RaceLaunch* launch = RaceLaunch::instance(); launch && launch->playerCar)
    if (auto* player = launch->playerCar->GetComponent<PlayerCarController>()) laps = player->lapCount;
  out["laps"] = laps;
  out["timedOut"] = timedOut;
  out["frames"] = frames;
  out["simSeconds"] = Time::time();
  out["wallSeconds"] = wallSeconds;
  return out;
}

// One race in a fresh engine. Answers the JSON line, or null when the run could not start.
nlohmann::json RunOne(const RunOptions& options, const RaceArgs& args, const GameRecords& records,
                      const RaceChoice& choice, int& exitCode) {
  const auto wallStart = std::chrono::steady_clock::now();
  GameRuntime runtime(options);
  DebugOptions::Current().playerIsAi = args.playerAi;
  RegisterRaceContent(runtime.engine(), Application::dataPath(), records);
  GameObject& managers = BuildRaceManagers(records);
  auto* stepCount = managers.AddComponent<RaceStepCount>();
  RunInputsSession* inputs = AttachRaceInputs(managers, args.inputs, args.replay, choice.challenge->name,
                                              choice.car->ID, options.seed, args.playerAi);
  RaceTelemetry* telemetry = nullptr;
  if (!args.telemetry.empty()) {
    telemetry = managers.AddComponent<RaceTelemetry>();
    if (!telemetry->Open(args.telemetry)) exitCode = 1;
  }
  RegisterRaceConsoleCommand(runtime.console(), records);
  // The person-like driver presses its keys through an input of its own, the way a script's
  // keys arrive.
  std::unique_ptr<ScriptedInput> personKeys;
  Ref<PersonDriver> person;
  if (args.personDriver) {
    personKeys = std::make_unique<ScriptedInput>();
    personKeys->SetScreen(options.width, options.height);
    runtime.engine().AddSystem(personKeys.get());
    person = managers.AddComponent<PersonDriver>();
    person->input = personKeys.get();
  }
  RaceScript* script = nullptr;
  // Nobody is there to tap the loading screen unless a window or a script is.
  if (!args.realtime || (runtime.headless() && options.script.empty())) {
    script = managers.AddComponent<RaceScript>();
    script->maxTime =
        DriveTimeLimit(*choice.challenge, args.playerAi || args.personDriver || !args.inputs.replay.empty());
  }
  // The profile loads in its start step, before the selection reads it.
  runtime.engine().Tick(Time::fixedDeltaTime());
  StartRace(choice);

  long frames = 0;
  int resultsFrames = 0;
  Ref<GhostRecorder> path;
  // The results stay a little: two frames take the finish photo; a watched race also lets the
  // flash fade so that the results screen is seen (and a --screenshot shows it).
  const int resultsFramesShown = args.realtime ? 180 : 2;
  auto finished = [&] {
    RaceSequenceManager* race = RaceSequenceManager::instance();
    if (race && race->current() >= RaceSequence::RESULTS) return ++resultsFrames > resultsFramesShown;
    return false;
  };
  const long frameLimit =
      kLaunchFrames + static_cast<long>((script ? script->maxTime : kDefaultTimeLimit) / Time::fixedDeltaTime());
  if (args.realtime) {
    exitCode = runtime.Run([&](long) {
      if (!path && !args.ghost.empty()) path = FollowPlayerPath();
      if (finished()) runtime.RequestStop();
    });
  } else {
    // One fixed step per frame, as fast as the machine goes; a --script plays along.
    if (!runtime.StartScript()) {
      exitCode = 2;
      return nullptr;
    }
    const float step = Time::fixedDeltaTime();
    while (!finished() && frames < frameLimit) {
      // Scenes load on worker threads: give them wall time instead of racing through frames.
      if (Loading* loading = Loading::instance(); loading && !loading->operations.empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      // Every worker job (scene data) is done before the next frame takes it, so that the
      // loading takes the same frames on any machine and a replayed run repeats its result.
      WorkerPool::Shared().WaitIdle();
      if (!path && !args.ghost.empty()) path = FollowPlayerPath();
      runtime.AdvanceScript();
      runtime.engine().Tick(step);
      ++frames;
    }
    if (runtime.ScriptExitCode() != 0) exitCode = runtime.ScriptExitCode();
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (personKeys) runtime.engine().RemoveSystem(personKeys.get());
  if (person) person->input = nullptr;  // its keys go before the engine does
  RaceSequenceManager* race = RaceSequenceManager::instance();
  const bool timedOut = (script && script->timedOut) || (race && race->endedAtTimeLimit);
  nlohmann::json out = Summary(choice, race, timedOut, stepCount->steps, wall);
  if (!FinishRaceInputs(inputs, args.inputs, out)) exitCode = 1;
  if (telemetry) {
    out["telemetryRows"] = telemetry->rows();
    if (!telemetry->Close()) exitCode = 1;
  }
  if (!args.ghost.empty()) {
    const FileResult written =
        path ? Files::WriteAllText(args.ghost, WriteGhostText(path->positions, path->rotations)) : FileResult{};
    if (!path || !written) {
      Log::Error("The ghost " + args.ghost + " was not written: " + (path ? written.error : "no car was driven"));
      exitCode = 1;
    }
    out["ghostSamples"] = path ? path->positions.size() : 0;
  }
  if (out["outcome"] == "error") {
    Log::Error("The race " + choice.challenge->name + " did not reach its results");
    exitCode = 1;
  }
  // A result that stayed in memory (a full disk, a read-only profile) is a failed run.
  if (!PlayerPrefs::Save()) {
    Log::Error("The profile could not save the race of " + choice.challenge->name + "; see above");
    exitCode = 1;
  }
  return out;
}

int RunRace(RunOptions options, RaceArgs args) {
  if (!options.dataDir.empty()) Application::SetDataPath(options.dataDir);
  if (std::string problem =
          PrepareRaceInputs(args.inputs, args.challenge, args.car, options.seed, args.playerAi, args.replay);
      !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 2;
  }
  RecordsResult loaded = LoadPackagedGameRecords();
  if (!loaded.ok()) {
    ReportRecordsLoad(loaded);
    std::fprintf(stderr, "The game records do not load; see the log\n");
    return 2;
  }
  const GameRecords& records = *loaded.records;
  std::vector<RaceChoice> races;
  if (args.all == !args.challenge.empty()) {
    std::fprintf(stderr, "Name one challenge with --challenge NAME, or race every one with --all\n");
    return 2;
  }
  if (args.all && !args.telemetry.empty()) {
    std::fprintf(stderr, "--telemetry goes with --challenge: one file holds one run\n");
    return 2;
  }
  if (args.all && !args.ghost.empty()) {
    std::fprintf(stderr, "--ghost goes with --challenge or --inputs: one file holds one run\n");
    return 2;
  }
  if (args.personDriver && (args.playerAi || !args.inputs.replay.empty())) {
    std::fprintf(stderr, "--person-driver drives the car itself: it goes without --player-ai and --inputs\n");
    return 2;
  }
  if (args.all && !args.car.empty()) {
    std::fprintf(stderr, "--car goes with --challenge: --all races every challenge with its own car\n");
    return 2;
  }
  for (const auto& challenge : records.challenges) {
    if (!args.all && challenge->name != args.challenge) continue;
    RaceChoice choice;
    std::string problem = ResolveRace(records, Application::dataPath(), challenge->name, args.car, choice);
    if (!problem.empty()) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return 2;
    }
    races.push_back(choice);
  }
  if (races.empty()) {
    RaceChoice choice;
    std::fprintf(stderr, "%s\n",
                 ResolveRace(records, Application::dataPath(), args.challenge, args.car, choice).c_str());
    return 2;
  }

  std::unique_ptr<ScratchFolder> scratch;
  if (args.noSave) {
    scratch = std::make_unique<ScratchFolder>(options.profileDir.empty() ? Application::persistentDataPath()
                                                                         : options.profileDir);
    options.profileDir = scratch->path();
  }
  // A race that is not watched draws nothing.
  if (!args.realtime) options.headless = true;

  for (const auto& [option, path] : {std::pair{"--json", args.json}, std::pair{"--record-inputs", args.inputs.record},
                                     std::pair{"--ghost", args.ghost}, std::pair{"--telemetry", args.telemetry}})
    if (std::string problem = OutputPathProblem(option, path); !problem.empty()) {
      std::fprintf(stderr, "kestrova: %s\n", problem.c_str());
      return 2;
    }
  std::ofstream json;
  if (!args.json.empty()) {
    json.open(args.json, std::ios::trunc);
    if (!json) {
      std::fprintf(stderr, "Cannot write the results to %s\n", args.json.c_str());
      return 2;
    }
  }
  if (!args.telemetry.empty() && !std::ofstream(args.telemetry, std::ios::trunc)) {
    std::fprintf(stderr, "Cannot write the telemetry to %s\n", args.telemetry.c_str());
    return 2;
  }
  int exitCode = 0;
  for (const RaceChoice& choice : races) {
    int code = 0;
    nlohmann::json line = RunOne(options, args, records, choice, code);
    if (code != 0) exitCode = code;
    const std::string text = line.dump();
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    if (json) json << text << "\n";
  }
  if (json.is_open() && !json.flush()) {
    std::fprintf(stderr, "The results could not be written to %s\n", args.json.c_str());
    exitCode = 1;
  }
  return exitCode;
}
}  // namespace

void AddRaceCommand(CommandLine& cli) {
  auto args = std::make_shared<RaceArgs>();
  CLI::App& race = cli.Add("race", "A challenge from the loading screen to its results, printed as JSON",
                           [args](const RunOptions& o) { return RunRace(o, *args); });
  race.add_option("--challenge", args->challenge, "The challenge's name, as in the records");
  race.add_option("--car", args->car, "Car code (default: the challenge's own car)");
  race.add_flag("--player-ai", args->playerAi, "The computer drives the player's car");
  race.add_flag("--person-driver", args->personDriver,
                "A person-like driver drives the player's car with the arrow keys (keyboard steering)");
  race.add_flag("--no-save", args->noSave, "Leave the profile as it was");
  race.add_flag("--all", args->all, "Race every challenge of the records in turn, one JSON line each");
  race.add_flag("--realtime", args->realtime, "Run in real time (in a window when there is a display)");
  race.add_option("--json", args->json, "Also write the JSON lines to this file");
  race.add_option("--record-inputs", args->inputs.record,
                  "Write the run's seed, car, challenge and the player's inputs per physics step to this file");
  race.add_option("--inputs", args->inputs.replay,
                  "Drive the player's car from an inputs file (its challenge, car and seed are the run's)");
  race.add_option("--ghost", args->ghost,
                  "Write the player car's path (a pose per physics step) to this file as a ghost the game races");
  race.add_option("--telemetry", args->telemetry,
                  "Write one CSV row per physics step of the player's car to this file (see tools/plot_telemetry.py)");
}

}  // namespace kestrova
