/*
 * Declares the options every subcommand shares, checks what was typed and hands the result to one
 * runner. The constructor binds most options straight into options_; the ones that need converting
 * land in staging members that Run() copies over after the parse. Add() files a runner under its
 * subcommand's name and Run() looks the chosen name up there, so subcommands have to be added
 * before Run() is called. A bad value found here ends with exit code 2 before a runner starts.
 */
#include "app/command_line.h"

#include <sys/stat.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>

#include "game/ghost/run_inputs.h"

namespace kestrova {

namespace {
// Limits a player can read: a count or a time beyond them runs for months, and CLI11's own
// range checks print their 309-digit bounds.
constexpr double kMostFrames = 1e9;
constexpr double kMostSeconds = 1e7;

// Builds a CLI11 check for a closed range. An empty string accepts the value; other text is the
// error shown. The bounds are captured by value because the check runs long after this call
// returns.
CLI::Validator Between(double least, double most) {
  auto text = [](double v) {
    char out[32];
    // Up to 15 significant digits without trailing zeros: 1e9 reads 1000000000 and 1e-3 reads
    // 0.001.
    std::snprintf(out, sizeof out, "%.15g", v);
    return std::string(out);
  };
  return CLI::Validator(
      [=](std::string& value) {
        char* end = nullptr;
        errno = 0;
        const double v = std::strtod(value.c_str(), &end);
        // The whole text must be one number: "10x" stops before its end, "1e999" sets errno, and
        // "inf" and "nan" parse cleanly but are not finite. Empty text needs its own test, since
        // there the end pointer also rests on the terminator.
        const bool number = !value.empty() && end && *end == 0 && errno == 0 && std::isfinite(v);
        return number && v >= least && v <= most
                   ? std::string()
                   : "expected a number from " + text(least) + " to " + text(most) + ", not \"" + value + "\"";
      },
      "NUMBER in [" + text(least) + ", " + text(most) + "]");
}
}  // namespace

std::string OutputPathProblem(const std::string& option, const std::string& path) {
  if (path.empty()) return {};
  struct stat info {};
  // lstat sees the link itself, so even a link to nothing is refused here instead of passing below
  // as a new name.
  if (::lstat(path.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) return option + " " + path + " is a symbolic link; name a regular file or a new one";
    if (!S_ISREG(info.st_mode))
      return option + " " + path + (S_ISDIR(info.st_mode) ? " is a folder" : " is not a regular file") +
             "; name a regular file or a new one";
    if (::access(path.c_str(), W_OK) != 0) return option + " " + path + " cannot be written: " + std::strerror(errno);
    return {};
  }
  std::string folder = std::filesystem::path(path).parent_path().string();
  // A bare name such as "shot.png" has no parent part and means the current folder.
  if (folder.empty()) folder = ".";
  struct stat parent {};
  if (::stat(folder.c_str(), &parent) != 0 || !S_ISDIR(parent.st_mode))
    return option + " " + path + ": the folder " + folder + " does not exist";
  if (::access(folder.c_str(), W_OK) != 0)
    return option + " " + path + ": the folder " + folder + " cannot be written: " + std::strerror(errno);
  return {};
}

CommandLine::CommandLine()
    : app_(std::make_unique<CLI::App>("Kestrova, the car game. Without a display it runs headless.")) {
  CLI::App& cli = *app_;
  // Subcommands hand the shared options they do not know to this app.
  cli.fallthrough();
  // Zero is allowed so that the default subcommand can run.
  cli.require_subcommand(0, 1);
  // The version runs are recorded with; the services ask it before verifying runs.
  cli.set_version_flag("--version", "Kestrova " + std::string(kGameVersion));
  RunOptions& o = options_;
  cli.add_flag("--headless", o.headless, "No window and no sound device; fixed 1/60 s frames");
  // Filled through a plain long; Run() sets the optional only when the option was given, so an
  // absent limit stays empty.
  auto* framesOpt = cli.add_option("--frames", frames_, "Stop after N frames")->check(Between(1, kMostFrames));
  auto* secondsOpt =
      cli.add_option("--seconds", seconds_, "Stop after S seconds of game time")->check(Between(1e-3, kMostSeconds));
  framesOpt->excludes(secondsOpt);
  cli.add_option("--screenshot", o.screenshot, "Save the last frame to this PNG file");
  cli.add_option("--seed", o.seed, "Seed of the random numbers (the same seed repeats a headless run)");
  cli.add_option("--data", o.dataDir, "Folder of the packaged data")->check(CLI::ExistingDirectory);
  cli.add_option("--profile", o.profileDir, "Folder of the player's saved data");
  cli.add_option("--size", size_, "Window size, WxH")->check([](const std::string& s) {
    // Each side has two to five digits and no leading zero, 10 to 99999, so the std::stoi calls in
    // Run() cannot fail or overflow.
    return std::regex_match(s, std::regex("[1-9][0-9]{1,4}x[1-9][0-9]{1,4}")) ? std::string()
                                                                              : "expected WxH, like 1280x720";
  });
  cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 toggles)");
  cli.add_flag("--no-vsync", noVsync_, "Draw as fast as possible instead of at the display's rate");
  cli.add_flag("--dev", o.developer, "Developer mode for this run: the developer console opens with ` or F1");
  cli.add_flag("--count-draws", o.countDraws, "Headless runs plan and count their drawing (they skip it otherwise)");
  cli.add_option("--script", o.script,
                 "Play this script of taps, keys, waits and checks; the run ends with it (exit 1 when a check fails)")
      ->check(CLI::ExistingFile);
  cli.add_option(
      "--scan-source", o.scanSource,
      "What the car scan looks at: camera, camera:N, /dev/videoN, a picture, a folder of pictures or a video");
}

// Defined here because the header only forward-declares CLI::App, and unique_ptr needs the full
// type to delete it.
CommandLine::~CommandLine() = default;

CLI::App& CommandLine::Add(const std::string& name, const std::string& description, Runner run) {
  runners_[name] = std::move(run);
  return *app_->add_subcommand(name, description);
}

int CommandLine::Run(int argc, char** argv) {
  try {
    app_->parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version print what was asked; anything else is one line and exit 2.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app_->exit(e);
    std::fprintf(stderr, "kestrova: %s (see --help)\n", e.what());
    return 2;
  }
  if (app_->count("--frames")) options_.frames = frames_;
  if (app_->count("--seconds")) options_.seconds = seconds_;
  if (!size_.empty()) {
    // For "1280x720" x is 4: the first four characters give the width, and the text from index 5
    // the height.
    auto x = size_.find('x');
    options_.width = std::stoi(size_.substr(0, x));
    options_.height = std::stoi(size_.substr(x + 1));
  }
  options_.vsync = !noVsync_;
  // A profile path that does not exist yet passes; only an existing non-folder is refused.
  if (struct stat info{};
      !options_.profileDir.empty() && ::stat(options_.profileDir.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
    std::fprintf(stderr, "kestrova: --profile %s is not a folder\n", options_.profileDir.c_str());
    return 2;
  }
  if (std::string problem = OutputPathProblem("--screenshot", options_.screenshot); !problem.empty()) {
    std::fprintf(stderr, "kestrova: %s\n", problem.c_str());
    return 2;
  }
  std::string chosen = defaultCommand_;
  // Holds at most one entry, by the limit set in the constructor; with none the default stays.
  for (const CLI::App* sub : app_->get_subcommands()) chosen = sub->get_name();
  auto runner = runners_.find(chosen);
  if (runner == runners_.end()) {
    std::fprintf(stderr, "No subcommand given; see --help\n");
    return 2;
  }
  return runner->second(options_);
}

}  // namespace kestrova
