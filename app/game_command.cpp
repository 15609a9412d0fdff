#include "app/game_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

#include "app/command_line.h"
#include "app/game_runtime.h"
#include "app/scan_setup.h"
#include "app/services_setup.h"
#include "game/core/records_loader.h"
#include "game/debug/debug_actions.h"
#include "game/scenes/garage/garage_session.h"
#include "game/scenes/race/race_console.h"
#include "game/scenes/startup/startup_scene.h"
#include "platform/device.h"
#include "platform/engine/engine.h"
#include "platform/settings.h"

namespace kestrova {

namespace {
struct GameArgs {};

int RunFullGame(const RunOptions& options, const GameArgs& args) {
  RecordsResult loaded = LoadPackagedGameRecords();
  if (!ReportRecordsLoad(loaded)) {
    std::fprintf(stderr, "The game records do not load; see the log\n");
    return 1;
  }
  const GameRecords& records = *loaded.records;
  GameRuntime runtime(options);
  CameraPermission::SetPolicy(CameraPermission::PolicyFromText(Settings::GetString("cameraPermission", "auto")));
  ServicesSetup services(records);
  ScanSetup scan(options, runtime.engine().scenes());
  RegisterGarageContent(runtime.engine(), Application::dataPath(), records);
  RegisterRaceConsoleCommand(runtime.console(), records);
  OfferDebugActions();
  RegisterStartupScene(runtime.engine().scenes(), [&records] { BuildGarageManagers(records); });
  runtime.engine().scenes().LoadScene(kStartupScene);
  return runtime.Run();
}
}  // namespace

void AddGameCommand(CommandLine& cli) {
  auto args = std::make_shared<GameArgs>();
  cli.Add("game", "The game: start-up, scan, garage, challenges and races (what `kestrova` alone opens)",
          [args](const RunOptions& o) { return RunFullGame(o, *args); });
}

}  // namespace kestrova
