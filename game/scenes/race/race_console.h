#pragma once
// The developer console's "race NAME [CAR]": starts any challenge from wherever the game is,
// until the garage offers them.

#include "game/core/game_records.h"

namespace kestrova {

class Console;

// `records` must outlive the console's use of the command.
void RegisterRaceConsoleCommand(Console& console, const GameRecords& records);

}  // namespace kestrova
