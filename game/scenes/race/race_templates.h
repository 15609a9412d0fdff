#pragma once
// The templates a race instantiates by the names the records give: every car's driving and
// ghost models and its rev counter, the intro-camera rig and the two speed-trap gantries; and
// the race's share of the kept managers object (the race launch and those templates).

#include "game/core/game_records.h"
#include "platform/objects.h"

namespace kestrova {

inline constexpr const char* kCinematicCameraTemplate = "CinematicCamera";
inline constexpr const char* kSpeedTrapCircuitTemplate = "SpeedTrap_Circuit";
inline constexpr const char* kSpeedTrapRoadTemplate = "SpeedTrap_Road";

// Registers the templates in the TemplateCatalog (again on a second call, harmlessly).
void RegisterRaceTemplates(const GameRecords& records);

// Adds the race launch to the managers object and hands the game manager on it the
// intro-camera and speed-trap templates. For BuildPersistentObjects' addShares.
void AddRaceToManagers(GameObject& managers);

}  // namespace kestrova
