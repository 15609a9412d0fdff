#pragma once
// `kestrova` (and `kestrova game`): the whole game from the start-up scene.

namespace kestrova {

class CommandLine;

void AddGameCommand(CommandLine& cli);

}  // namespace kestrova
