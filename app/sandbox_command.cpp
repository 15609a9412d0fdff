/*
 * Adds the `sandbox` subcommand, which checks the track name before anything starts, registers the
 * track scenes and the sandbox scene on a new runtime, loads the sandbox and then hands control to
 * the runtime's loop, whose exit code becomes the command's own.
 */
#include "app/sandbox_command.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/command_line.h"
#include "app/game_runtime.h"
#include "game/core/scene_names.h"
#include "game/scenes/sandbox/sandbox_scene.h"
#include "game/scenes/track/track_scenes.h"
#include "platform/device.h"
#include "platform/engine/engine.h"
#include "platform/log.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {
// Runs after the loop has ended but before the runtime is destroyed. With no active player vehicle
// it logs nothing.
void LogFinalPosition() {
  CarController* car = VehicleSettings::Get().activePlayerVehicle.get();
  if (!car) return;
  Vector3 p = car->transform().position();
  char text[128];
  std::snprintf(text, sizeof text, "Sandbox car final position: (%.3f, %.3f, %.3f)", p.x, p.y, p.z);
  Log::Info(text);
}

int RunSandbox(const RunOptions& options, const std::string& track) {
  const auto& tracks = scene_names::kTrackScenes;
  if (std::find(tracks.begin(), tracks.end(), track) == tracks.end()) {
    std::fprintf(stderr, "Unknown track \"%s\": the tracks are Race_Circuit and Coast_Road_new\n", track.c_str());
    return 2;
  }
  // Made before the scenes, since they are registered on its engine and the autopilot follows its
  // headless state.
  GameRuntime runtime(options);
  RegisterTrackScenes(runtime.engine(), Application::dataPath());
  SandboxOptions sandbox;
  sandbox.autopilot = runtime.headless();
  sandbox.trackScene = track;
  RegisterSandboxScene(runtime.engine().scenes(), sandbox);
  LoadSandbox(runtime.engine().scenes(), sandbox);
  if (runtime.engine().scenes().GetSceneByName(track)) Log::Info("Sandbox track: " + track);
  int code = runtime.Run();
  LogFinalPosition();
  return code;
}
}  // namespace

void AddSandboxCommand(CommandLine& cli) {
  // The option writes into this string when the command line is parsed, after this function has
  // returned. The callback's shared copy keeps it alive until then.
  auto track = std::make_shared<std::string>(scene_names::kRaceCircuit);
  CLI::App& sandbox = cli.Add("sandbox", "A car to drive and traffic lapping a track (headless: an autopilot drives)",
                              [track](const RunOptions& o) { return RunSandbox(o, *track); });
  sandbox.add_option("--track", *track, "Race_Circuit (default) or Coast_Road_new");
}

}  // namespace kestrova
