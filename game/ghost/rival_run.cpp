/*
 * Keeps the one run chosen to race against and makes ghosts from recorded inputs. Make checks the
 * inputs, writes them to disk and starts a child process that simulates them; Update then watches
 * that process, and Finish hands the ghost's path or an error to the callback. Making a ghost does
 * not choose it.
 */
#include "game/ghost/rival_run.h"

#include <cctype>
#include <filesystem>
#include <optional>

#include "game/ghost/run_inputs.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/scheduling.h"

namespace kestrova {

namespace {

std::optional<RivalRun>& Chosen() {
  static std::optional<RivalRun> chosen;
  return chosen;
}

// Turns a name into one plain path part, so that a slash or dot in it cannot lead to another
// folder: "Rival #1" becomes "Rival__1". Names that differ only in replaced characters share their
// files.
std::string SafeName(const std::string& name) {
  std::string safe;
  for (char c : name) safe += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ? c : '_';
  return safe.empty() ? "run" : safe;
}

}  // namespace

void RivalRuns::Choose(RivalRun run) { Chosen() = std::move(run); }
void RivalRuns::Clear() { Chosen().reset(); }
// The pointer leads into the stored run, so use it before the next Choose or Clear.
const RivalRun* RivalRuns::For(const std::string& challenge) {
  return Chosen() && Chosen()->challenge == challenge ? &*Chosen() : nullptr;
}

void RivalGhostMaker::Make(const std::string& inputs, const std::string& name, Done done) {
  // A new request drops the one under way, whose callback is replaced and not called.
  child_.Kill();
  done_ = std::move(done);
  elapsed_ = 0;
  // Refused here with the parser's own words rather than by a child that would only exit 2.
  RunInputsReadResult parsed = ParseRunInputs(inputs);
  if (!parsed.ok) return Finish("the run is not a valid inputs file: " + parsed.error);
  const std::string folder = Files::Join(Application::persistentDataPath(), "RivalRuns");
  const std::string stem = Files::Join(folder, SafeName(name));
  const std::string inputsPath = stem + ".inputs";
  const std::string profile = stem + "-profile";
  ghost_ = stem + ".ghost";
  log_ = stem + ".log";
  std::error_code ec;
  std::filesystem::remove_all(profile, ec);
  // An old ghost left here could pass for the new result when Update looks for the file.
  std::filesystem::remove(ghost_, ec);
  if (FileResult made = Files::CreateDirectories(profile); !made) return Finish(made.error);
  if (FileResult written = Files::WriteAllText(inputsPath, inputs); !written) return Finish(written.error);
  // The run is simulated on a profile of its own: as on the server, nothing of the player's
  // garage or settings changes what it does, and nothing it does reaches the player's profile.
  std::string error;
  if (!child_.Start({program.empty() ? ChildProcess::SelfPath() : program, "--data", Application::dataPath(),
                     "--profile", profile, "race", "--inputs", inputsPath, "--no-save", "--ghost", ghost_},
                    log_, error))
    return Finish(error);
  Log::Info("Simulating the run " + inputsPath + " into the ghost " + ghost_);
}

void RivalGhostMaker::Update() {
  if (!child_.running()) return;
  // Unscaled time keeps the limit running while the game is paused.
  elapsed_ += Time::unscaledDeltaTime();
  if (elapsed_ > timeout) {
    child_.Kill();
    return Finish("the simulation took longer than " + std::to_string(static_cast<int>(timeout)) + " s");
  }
  const std::optional<int> code = child_.Poll();
  if (!code) return;
  if (*code != 0 || !Files::Exists(ghost_))
    return Finish("the simulation ended with code " + std::to_string(*code) + " (see " + log_ + ")");
  Finish("");
}

void RivalGhostMaker::Finish(const std::string& error) {
  if (!error.empty()) Log::Error("The run cannot be raced: " + error);
  // The callback is taken out before it runs, so it may call Make again without its new callback
  // being cleared.
  Done done = std::move(done_);
  done_ = nullptr;
  if (done) done(error.empty() ? ghost_ : std::string(), error);
}

void RivalGhostMaker::OnDestroy() { child_.Kill(); }

}  // namespace kestrova
