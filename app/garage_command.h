#pragma once
// `kestrova garage [--show PANEL] [--privacy-accepted]`: the garage with the player's cars,
// paints and challenges; challenges start their races and come back. `--show` opens a panel
// once the camera has reached the selected car (for pictures of the garage).

namespace kestrova {

class CommandLine;

void AddGarageCommand(CommandLine& cli);

}  // namespace kestrova
