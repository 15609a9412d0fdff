#pragma once
// The command line of `kestrova`: the options every subcommand shares (RunOptions) and the
// subcommands themselves. Shared options may come before or after the subcommand's name.
//
// A subcommand lives in app/<name>_command.cpp and registers itself with one call from
// main.cpp: it adds its own options to the CLI::App it gets back from Add() and runs with
// the shared options once the line is parsed.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace kestrova {

struct RunOptions {
  bool headless = false;          // no window and no sound device; fixed 1/60 s frames
  std::optional<long> frames;     // stop after this many frames
  std::optional<double> seconds;  // stop after this much game time
  std::string screenshot;         // PNG of the last frame
  unsigned seed = 1;
  std::string dataDir, profileDir;
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool developer = false;   // developer mode for this run: the console can open
  bool countDraws = false;  // a headless run plans and counts its drawing
  std::string script;       // scripted play (taps, keys, waits, checks) that drives the run
  std::string scanSource;   // what the car scan looks at instead of the "scanSource" setting
};

// Why `path`, given with `option`, cannot take a run's output; empty when it can: a regular
// file that may be written, or a new name in a folder that exists. Anything else (a symlink, a
// device, a folder) is refused before the run starts, so that nothing is lost at its end.
std::string OutputPathProblem(const std::string& option, const std::string& path);

class CommandLine {
 public:
  // Runs a subcommand with the shared options; answers the program's exit code.
  using Runner = std::function<int(const RunOptions&)>;

  CommandLine();
  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // Adds a subcommand; it may add its own options to the returned app.
  CLI::App& Add(const std::string& name, const std::string& description, Runner run);
  // The subcommand run when none is named (with its own options at their defaults).
  void SetDefault(const std::string& name) { defaultCommand_ = name; }

  // Parses argv and runs the chosen subcommand; --help and --version print and answer 0, a
  // bad command line prints one line and answers 2.
  int Run(int argc, char** argv);

 private:
  std::unique_ptr<CLI::App> app_;
  RunOptions options_;
  std::map<std::string, Runner> runners_;
  std::string defaultCommand_;
  std::string size_;
  bool noVsync_ = false;
  long frames_ = 0;
  double seconds_ = 0;
};

}  // namespace kestrova
