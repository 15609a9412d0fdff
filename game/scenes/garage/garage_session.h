#pragma once
// A run that opens at the garage (the `kestrova garage` program, tests and benchmarks): the
// garage and race scenes and templates registered, and the kept managers with the garage's and
// the race's shares, so that a challenge chosen in the garage starts its race and comes back.

#include <string>

#include "game/core/game_records.h"
#include "platform/objects.h"

namespace kestrova {

class Engine;

// The garage scene, the track scenes, the loading scene and the race templates.
void RegisterGarageContent(Engine& engine, const std::string& dataDir, const GameRecords& records);
// The kept managers (built once) with the garage's and the race's shares.
GameObject& BuildGarageManagers(const GameRecords& records);

}  // namespace kestrova
