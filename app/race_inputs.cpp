/*
 * Carries a run's inputs between a file and the race, and gives the run a throwaway folder.
 * PrepareRaceInputs comes first, as its values choose the race; AttachRaceInputs then hangs a
 * session on the managers, in recording or replaying mode. FinishRaceInputs reads that session and
 * the player's car, so it must run while both still exist.
 */
#include "app/race_inputs.h"

#include <nlohmann/json.hpp>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "game/ghost/ghost_recorder.h"
#include "game/ghost/run_inputs_session.h"
#include "game/race/race_launch.h"
#include "platform/log.h"
#include "platform/objects.h"

namespace kestrova {

std::string PrepareRaceInputs(const RaceInputsArgs& args, std::string& challenge, std::string& car, unsigned& seed,
                              bool& playerAi, RunInputs& replay) {
  // An error leaves the caller's values untouched, because they are assigned only after every
  // check has passed.
  if (!args.record.empty() && !args.replay.empty()) return "--record-inputs and --inputs do not go together";
  if (args.replay.empty()) return {};
  RunInputsReadResult read = LoadRunInputs(args.replay);
  if (!read.ok) return read.error;
  // A different game version only warns, while a different challenge or car stops the run.
  if (read.inputs.gameVersion != kGameVersion)
    Log::Warning("Inputs file " + args.replay + " was recorded by version " + read.inputs.gameVersion +
                 " of the game; " + "this is " + std::string(kGameVersion) + ", so the run may differ");
  if (!challenge.empty() && challenge != read.inputs.challenge)
    return "The inputs file " + args.replay + " is a run of " + read.inputs.challenge + ", not " + challenge;
  if (!car.empty() && car != read.inputs.car)
    return "The inputs file " + args.replay + " is a run of the car " + read.inputs.car + ", not " + car;
  challenge = read.inputs.challenge;
  car = read.inputs.car;
  seed = read.inputs.seed;
  playerAi = read.inputs.computerDriven;
  // The move comes last because the lines above still read from the same inputs.
  replay = std::move(read.inputs);
  return {};
}

RunInputsSession* AttachRaceInputs(GameObject& managers, const RaceInputsArgs& args, const RunInputs& replay,
                                   const std::string& challenge, const std::string& car, unsigned seed, bool playerAi) {
  if (args.record.empty() && args.replay.empty()) return nullptr;
  auto* session = managers.AddComponent<RunInputsSession>();
  if (!args.replay.empty()) {
    session->mode = RunInputsSession::Mode::Replay;
    // A replay brings its seed, car and driver inside the inputs, so only a recording fills them
    // in from the arguments.
    session->inputs = replay;
  } else {
    session->inputs.seed = seed;
    session->inputs.car = car;
    session->inputs.challenge = challenge;
    session->inputs.computerDriven = playerAi;
    session->inputs.steps.reserve(60000);
  }
  return session;
}

// Can be called every frame: it answers null until the car is spawned, and reuses a recorder
// already on the car rather than adding a second.
GhostRecorder* FollowPlayerPath() {
  RaceLaunch* launch = RaceLaunch::instance();
  GameObject* car = launch ? launch->playerCar.get() : nullptr;
  if (!car) return nullptr;
  if (auto* recorder = car->GetComponent<GhostRecorder>()) return recorder;
  return car->AddComponent<GhostRecorder>();
}

namespace {
constexpr std::string_view kScratchPrefix = "kestrova-run-";

// The copies of runs that were killed before they could remove their own ("kestrova-run-<pid>-...").
void RemoveAbandonedScratchFolders(const std::filesystem::path& temp) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(temp, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kScratchPrefix, 0) != 0 || !entry.is_directory(ec)) continue;
    const std::string rest = name.substr(kScratchPrefix.size());
    const std::size_t dash = rest.find('-');
    // The part before the dash must be all digits. "4321-987" has its dash and its first non-digit
    // both at 4 and passes; "12a-5" has a non-digit at 2, before the dash at 3, and is skipped.
    if (dash == std::string::npos || dash == 0 || rest.find_first_not_of("0123456789") < dash) continue;
    const long pid = std::strtol(rest.c_str(), nullptr, 10);
    // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH allows
    // removal, so a live process of another user (EPERM) keeps its folder. The pid must be
    // positive because kill treats 0 and negatives as process groups.
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) std::filesystem::remove_all(entry, ec);
  }
}
}  // namespace

ScratchFolder::ScratchFolder(const std::string& copyFrom) {
  const auto temp = std::filesystem::temp_directory_path();
  RemoveAbandonedScratchFolders(temp);
  std::random_device rd;
  // The pid is what a later run's sweep reads back; the random numbers keep apart several folders
  // made by one process.
  const auto folder = temp / (std::string(kScratchPrefix) + std::to_string(::getpid()) + "-" + std::to_string(rd()) +
                              std::to_string(rd()));
  path_ = folder.string();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!copyFrom.empty() && std::filesystem::exists(copyFrom, ec))
    std::filesystem::copy(copyFrom, folder, std::filesystem::copy_options::recursive, ec);
}

ScratchFolder::~ScratchFolder() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

bool FinishRaceInputs(RunInputsSession* session, const RaceInputsArgs& args, nlohmann::json& result) {
  RaceLaunch* launch = RaceLaunch::instance();
  // The pose is added before the session is looked at, so runs without an inputs file report it
  // too.
  if (GameObject* player = launch ? launch->playerCar.get() : nullptr) {
    const Vector3 p = player->transform().position();
    const Quaternion r = player->transform().rotation();
    result["finalPose"] = {p.x, p.y, p.z, r.x, r.y, r.z, r.w};
  }
  if (!session) return true;
  if (session->mode == RunInputsSession::Mode::Replay) {
    result["inputSteps"] = session->stepsPlayed();
    return true;
  }
  result["inputSteps"] = session->inputs.steps.size();
  return SaveRunInputs(args.record, session->inputs);
}

}  // namespace kestrova
