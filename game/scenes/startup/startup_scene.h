#pragma once
// The start-up scene "Startup": the splash with its loading percentage and the objects that
// outlive every scene (built once). The program opens it first.

#include <functional>

#include "game/core/game_records.h"
#include "platform/scenes.h"

namespace kestrova {

inline constexpr const char* kStartupScene = "Startup";

// `records` must outlive the run; `addShares` adds each subsystem's share to the managers
// (see BuildPersistentObjects).
void RegisterStartupScene(SceneManager& scenes, const GameRecords& records,
                          std::function<void(GameObject& managers)> addShares = {});

}  // namespace kestrova
