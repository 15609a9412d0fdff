/*
 * Turns argv into one AppOptions value. CLI11 writes most options straight into the result, while
 * those that need converting, or a record of whether they were given, go into locals and are moved
 * over after the parse. A caller has to test the returned optional first, because exitCode is
 * written only when it comes back empty.
 */
#include "app/app_options.h"

#include <CLI/CLI.hpp>

#include <regex>

namespace kestrova {

std::optional<AppOptions> ParseAppOptions(int argc, char** argv, int& exitCode) {
  AppOptions o;
  CLI::App cli{"Kestrova, the car game. Without a display it runs headless."};
  cli.add_flag("--headless", o.headless, "No window and no sound device; fixed 1/60 s frames");
  long frames = 0;
  double seconds = 0;
  auto* framesOpt = cli.add_option("--frames", frames, "Stop after N frames")->check(CLI::PositiveNumber);
  auto* secondsOpt =
      cli.add_option("--seconds", seconds, "Stop after S seconds of game time")->check(CLI::PositiveNumber);
  framesOpt->excludes(secondsOpt);
  cli.add_option("--screenshot", o.screenshot, "Save the last frame to this PNG file");
  cli.add_option("--seed", o.seed, "Seed of the random numbers (the same seed repeats a headless run)");
  cli.add_option("--data", o.dataDir, "Folder of the packaged data")->check(CLI::ExistingDirectory);
  cli.add_option("--profile", o.profileDir, "Folder of the player's saved data");
  std::string size;
  // An empty string is CLI11's sign for a valid value. The pattern allows two to five digits a
  // side without a leading zero, 10 to 99999, so std::stoi below can neither throw nor overflow a
  // 32-bit int.
  cli.add_option("--size", size, "Window size, WxH")->check([](const std::string& s) {
    return std::regex_match(s, std::regex("[1-9][0-9]{1,4}x[1-9][0-9]{1,4}")) ? std::string()
                                                                              : "expected WxH, like 1280x720";
  });
  cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 toggles)");
  bool noVsync = false;
  cli.add_flag("--no-vsync", noVsync, "Draw as fast as possible instead of at the display's rate");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    exitCode = cli.exit(e);
    return std::nullopt;
  }
  // An option tests true only when it was given. Copying frames unconditionally would turn an
  // absent --frames into a limit of 0, which ends a run before its first frame.
  if (*framesOpt) o.frames = frames;
  if (*secondsOpt) o.seconds = seconds;
  if (!size.empty()) {
    auto x = size.find('x');
    o.width = std::stoi(size.substr(0, x));
    o.height = std::stoi(size.substr(x + 1));
  }
  o.vsync = !noVsync;
  return o;
}

}  // namespace kestrova
