/*
 * Assembles and runs the full game as one subcommand. The records are loaded first, and a failure
 * there answers 1 before a window or engine exists. After that the runtime is built, services,
 * analytics and scan are attached, content and scenes are registered, and the start-up scene is
 * loaded before the frame loop begins. The loop's result becomes the exit code.
 */
#include "app/game_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "app/command_line.h"
#include "app/game_runtime.h"
#include "app/scan_setup.h"
#include "app/services_setup.h"
#include "game/core/records_loader.h"
#include "game/debug/debug_actions.h"
#include "game/ghost/run_inputs_session.h"
#include "game/scenes/garage/garage_session.h"
#include "game/scenes/race/race_console.h"
#include "game/scenes/startup/startup_scene.h"
#include "platform/analytics.h"
#include "platform/device.h"
#include "platform/engine/engine.h"
#include "platform/settings.h"

namespace kestrova {

namespace {
int RunFullGame(const RunOptions& options) {
  RecordsResult loaded = LoadPackagedGameRecords();
  if (!ReportRecordsLoad(loaded)) {
    std::fprintf(stderr, "The game records do not load; see the log\n");
    return 1;
  }
  // Only a reference: `loaded` owns the records and, being declared first, is destroyed last,
  // after the runtime and the services that were handed them.
  const GameRecords& records = *loaded.records;
  GameRuntime runtime(options);
  CameraPermission::SetPolicy(CameraPermission::PolicyFromText(Settings::GetString("cameraPermission", "auto")));
  ServicesSetup services(records);
  // Analytics events of the game's runs: JSON lines in the profile folder.
  JsonLinesAnalyticsSink analytics;
  Analytics::SetSink(&analytics);
  // Declared after the runtime, so it is destroyed while the engine's scenes still exist.
  ScanSetup scan(options, runtime.engine().scenes());
  RegisterGarageContent(runtime.engine(), Application::dataPath(), records);
  RegisterRaceConsoleCommand(runtime.console(), records);
  OfferDebugActions();
  RegisterStartupScene(runtime.engine().scenes(), [&records] {
    // Every race records its run, which goes with its score to the leaderboards.
    BuildGarageManagers(records).AddComponent<RunInputsSession>()->perRace = true;
  });
  runtime.engine().scenes().LoadScene(kStartupScene);
  int code = runtime.Run();
  // The sink is a local that was installed by address; it is taken out before it goes out of
  // scope, so no event can reach a dead object.
  Analytics::SetSink(nullptr);
  return code;
}
}  // namespace

void AddGameCommand(CommandLine& cli) {
  cli.Add("game", "The game: start-up, scan, garage, challenges and races (what `kestrova` alone opens)", RunFullGame);
}

}  // namespace kestrova
