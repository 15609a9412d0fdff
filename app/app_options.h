#pragma once
// The command line of `kestrova`.

#include <optional>
#include <string>

namespace kestrova {

struct AppOptions {
  bool headless = false;
  std::optional<long> frames;     // stop after this many frames
  std::optional<double> seconds;  // stop after this much game time
  std::string screenshot;         // PNG of the last frame
  unsigned seed = 1;
  std::string dataDir, profileDir;
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool vsync = true;
};

// Parses argv; on --help or a bad option prints what it has to and returns the exit code
// in `exitCode` with no options.
std::optional<AppOptions> ParseAppOptions(int argc, char** argv, int& exitCode);

}  // namespace kestrova
