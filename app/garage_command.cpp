/*
 * Registers the garage subcommand and runs it. Parsing fills one shared struct with the options,
 * and the callback reads it when the command runs. The run loads the game records first, because
 * the services, the garage content and the managers all take them, then brings up the engine,
 * loads the garage scene and enters the main loop. A panel asked for is opened by a component on
 * the managers, which waits in its per-frame update and then removes itself.
 */
#include "app/garage_command.h"

#include <CLI/CLI.hpp>

#include <memory>

#include "app/command_line.h"
#include "app/game_runtime.h"
#include "app/scan_setup.h"
#include "app/services_setup.h"
#include "game/core/game_manager.h"
#include "game/core/profile_keys.h"
#include "game/core/records_loader.h"
#include "game/core/scene_names.h"
#include "game/debug/debug_actions.h"
#include "game/garage/garage_ui_manager.h"
#include "game/garage/sliding_panel.h"
#include "game/scenes/garage/garage_session.h"
#include "game/scenes/race/race_console.h"
#include "platform/device.h"
#include "platform/engine/engine.h"
#include "platform/log.h"
#include "platform/scheduling.h"

namespace kestrova {

namespace {
struct GarageArgs {
  std::string show;
  bool privacyAccepted = false;
};

// Opens the asked-for panel once the garage has settled on the selected car.
class ShowPanel : public Component {
 public:
  std::string panel;
  void Update() override {
    GarageUIManager* screen = GarageUIManager::instance();
    GameManager* gm = GameManager::instance();
    // Frames without a screen or a selected car return before the sum below, so loading time does
    // not count towards the wait.
    if (!screen || !gm || gm->carSelectedIndex < 0) return;
    // At 0.5 s a frame the sum runs 0.5, 1.0, 1.5, and the third counted frame opens the panel.
    if ((waited_ += Time::deltaTime()) < 1.2f) return;
    if (panel == "colors") {
      if (screen->colorsPanel)
        if (auto* slide = screen->colorsPanel->GetComponentInChildren<SlidingPanel>(true)) slide->OpenPanel();
    } else if (panel == "challenges") {
      screen->OpenChallengeSelection();
    } else if (panel == "help" && screen->helpCanvas) {
      screen->helpCanvas->SetActive(true);
    } else if (panel == "photo") {
      screen->PhotoMode();
    } else if (panel == "leaderboard" && screen->LeaderBoardPanel) {
      screen->OpenLeaderBoard();
      screen->LeaderBoardPanel->SetActive(true);
    } else if (panel == "settings" && screen->settingsCanvas) {
      screen->settingsCanvas->SetActive(true);
    }
    // Reached even when the panel's object is missing, so a request is tried once and not again
    // each frame.
    Destroy(this);
  }

 private:
  float waited_ = 0;
};

int RunGarage(const RunOptions& options, const GarageArgs& args) {
  RecordsResult loaded = LoadPackagedGameRecords();
  if (!ReportRecordsLoad(loaded)) {
    std::fprintf(stderr, "The game records do not load; see the log\n");
    return 1;
  }
  // Locals go in reverse order: the scan and the services end before the runtime, and loaded
  // outlives all three.
  GameRuntime runtime(options);
  // The services, the share sheet and the scan as the whole game has them.
  ServicesSetup services(*loaded.records);
  ScanSetup scan(options, runtime.engine().scenes());
  // Without the flag the stored value stays as it is; the flag can set it but not clear it.
  if (args.privacyAccepted) PlayerPrefs::SetString(profile_keys::kPrivacyOK, "true");

  RegisterGarageContent(runtime.engine(), Application::dataPath(), *loaded.records);
  // The developer console has the game's actions here too (runs started with --dev).
  RegisterRaceConsoleCommand(runtime.console(), *loaded.records);
  OfferDebugActions();
  GameObject& managers = BuildGarageManagers(*loaded.records);
  if (!args.show.empty()) managers.AddComponent<ShowPanel>()->panel = args.show;
  runtime.engine().scenes().LoadScene(std::string(scene_names::kGarage));
  return runtime.Run();
}
}  // namespace

void AddGarageCommand(CommandLine& cli) {
  // The options below are bound to the fields of this struct, so it must outlive this function:
  // the callback's share keeps it alive until the command has run.
  auto args = std::make_shared<GarageArgs>();
  CLI::App& garage = cli.Add("garage", "The garage: your cars, their paints and challenges",
                             [args](const RunOptions& o) { return RunGarage(o, *args); });
  // Other names are refused while parsing, so ShowPanel has no branch for them. A new panel needs
  // its name in this list and a branch there.
  garage
      .add_option("--show", args->show,
                  "Open a panel once the camera is on the car: colors, challenges, help, photo, leaderboard, settings")
      ->check(CLI::IsMember({"colors", "challenges", "help", "photo", "leaderboard", "settings"}));
  garage.add_flag("--privacy-accepted", args->privacyAccepted,
                  "Store that the privacy notice was accepted (it is otherwise asked before the first challenge)");
}

}  // namespace kestrova
