// kestrova: the game, in a window or headless. Each subcommand registers itself here.
#include "app/command_line.h"
#include "app/game_command.h"
#include "app/garage_command.h"
#include "app/race_command.h"
#include "app/sandbox_command.h"
#include "app/scan_command.h"
#include "app/track_view_command.h"

int main(int argc, char** argv) {
  kestrova::CommandLine cli;
  kestrova::AddSandboxCommand(cli);
  kestrova::AddTrackViewCommand(cli);
  kestrova::AddRaceCommand(cli);
  kestrova::AddGarageCommand(cli);
  kestrova::AddGameCommand(cli);
  kestrova::AddScanCommand(cli);
  cli.SetDefault("game");
  return cli.Run(argc, argv);
}
