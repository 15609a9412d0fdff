/*
 * Shares a picture and its text by saving them side by side in a folder and, if the options ask
 * for it, opening that folder. Share hands the work to the shared worker pool, where Save picks
 * the folder and a free name and writes the files; the result then goes back through the main
 * thread. External tools are started directly with posix_spawnp, and each started child is waited
 * for.
 */
#include "platform/native_services/desktop_share_sheet.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/threads/main_thread.h"
#include "platform/threads/worker_pool.h"

extern char** environ;

namespace kestrova {

namespace fs = std::filesystem;

namespace {
// The first line `program argument` prints, without a shell; empty when it does not run.
std::string FirstLineOf(const char* program, const char* argument) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, standard output becomes the pipe's write end, so what it prints can be read
  // here.
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 0, 0);
  std::string name = program, arg = argument;
  char* argv[] = {name.data(), arg.data(), nullptr};
  pid_t pid = 0;
  int error = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must close its own write end before reading; while it stays open, read would never
  // report the end of the output.
  close(pipeEnds[1]);
  std::string out;
  if (error == 0) {
    char buffer[512];
    ssize_t n;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0 && out.size() < 4096) out.append(buffer, n);
    int status = 0;
    waitpid(pid, &status, 0);
    // Output counts only after a normal exit with code 0; text from a failed run is dropped.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.clear();
  }
  close(pipeEnds[0]);
  if (auto end = out.find('\n'); end != std::string::npos) out.resize(end);
  return out;
}

// Local time to the second. A later share within the same second gets the same text and relies on
// FreeBase for a suffix.
std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
  return text;
}

// "<base>", or "<base> (2)"... when a file of that name is already there.
fs::path FreeBase(const fs::path& folder, const std::string& base) {
  // Both extensions are tested because a picture and its note share one base. With "Trip.png" and
  // "Trip (2).txt" present, the answer is "Trip (3)".
  fs::path candidate = folder / base;
  for (int n = 2; fs::exists(candidate.string() + ".png") || fs::exists(candidate.string() + ".txt"); ++n)
    candidate = folder / (base + " (" + std::to_string(n) + ")");
  return candidate;
}
}  // namespace

std::string SharedPicturesFolder() {
  std::string pictures = FirstLineOf("xdg-user-dir", "PICTURES");
  const char* home = std::getenv("HOME");
  // Takes the errors of the checks below, so a missing or unreadable folder makes them answer
  // false instead of throwing.
  std::error_code error;
  // Without a configured pictures folder the tool answers the home folder itself.
  bool usable = !pictures.empty() && fs::path(pictures).is_absolute() && fs::is_directory(pictures, error) &&
                !(home && fs::equivalent(pictures, home, error));
  // Without a usable pictures folder, the application's data folder takes its place.
  fs::path base = usable ? fs::path(pictures) : fs::path(Application::persistentDataPath());
  return (base / "Kestrova").string();
}

// True means that xdg-open was started, not that anything opened; a later failure is only logged.
bool OpenWithDesktop(const std::string& path) {
  std::error_code error;
  if (path.empty() || !fs::exists(path, error)) {
    Log::Error("Nothing to open at " + path);
    return false;
  }
  std::string program = "xdg-open", argument = path;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (spawned != 0) {
    // posix_spawnp returns its error number directly, so the text comes from that value and not
    // from errno.
    Log::Warning(std::string("Could not start xdg-open to show ") + path + ": " + std::strerror(spawned));
    return false;
  }
  // Waiting on a separate thread collects the child's exit status, so no zombie remains and the
  // caller is not held up.
  std::thread([pid, path] {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
      Log::Warning("The desktop did not open " + path);
  }).detach();
  return true;
}

// Returns the picture's path, or the note's when there is no picture; empty means failure with
// `error` set. The note is written in both cases.
std::string DesktopShareSheet::Save(const ShareContent& content, const DesktopShareOptions& options,
                                    std::string& error) {
  std::error_code ec;
  const fs::path folder = options.folder.empty() ? fs::path(SharedPicturesFolder()) : fs::path(options.folder);
  fs::create_directories(folder, ec);
  // Tests the folder itself, since create_directories also answers false when the folder already
  // exists.
  if (!fs::is_directory(folder, ec)) {
    error = "cannot make the folder " + folder.string();
    return "";
  }
  const fs::path base = FreeBase(folder, options.baseName.empty() ? "Kestrova " + Timestamp() : options.baseName);
  const fs::path picture = base.string() + ".png", note = base.string() + ".txt";
  if (!content.imagePath.empty()) {
    if (!fs::copy_file(content.imagePath, picture, fs::copy_options::overwrite_existing, ec)) {
      error = "cannot copy the picture " + content.imagePath + " (" + ec.message() + ")";
      return "";
    }
  }
  {
    std::ofstream out(note, std::ios::binary);
    out << content.text;
    // The link gets its own line after the text; with no text it comes first, without a blank line
    // above it.
    if (!content.url.empty()) out << (content.text.empty() ? "" : "\n") << content.url;
    out << "\n";
    // Closing flushes the buffer, so the check below also catches a write that fails only at the
    // end, as on a full disk.
    out.close();
    if (!out) {
      error = "cannot write " + note.string();
      // Takes back the picture copied above, so a failed share does not leave it behind without
      // its note. With no picture there is nothing to remove, and ec absorbs the result.
      fs::remove(picture, ec);
      return "";
    }
  }
  return content.imagePath.empty() ? note.string() : picture.string();
}

void DesktopShareSheet::Share(const ShareContent& content, std::function<void(ShareResult)> done) {
  // The job carries its own copy of the options and does not touch this object, which may be gone
  // by the time it runs.
  DesktopShareOptions options = options_;
  WorkerPool::Shared().Submit([content, options, done = std::move(done)] {
    std::string error;
    std::string saved = Save(content, options, error);
    if (saved.empty())
      Log::Error("Sharing failed: " + error);
    else
      Log::Info("Shared to " + saved);
    // Opens the containing folder, not the file. Failure to open it does not change the result, as
    // the files are already saved.
    if (!saved.empty() && options.openFolder) OpenWithDesktop(fs::path(saved).parent_path().string());
    // Only the success flag travels to the main thread; the path and any error text have been
    // logged already.
    MainThread::Post([done, ok = !saved.empty()] {
      if (done) done(ok ? ShareResult::Shared : ShareResult::Failed);
    });
  });
}

}  // namespace kestrova
