#pragma once
// The scan scene "Car_Scan_be": the tracker's camera and session, the camera picture behind
// the interface, one image target per car of the game with its car standing on it, the scan
// screen with its gauge, the can't-scan button, photo mode and the camera-unavailable panel.

#include <vector>

#include "game/core/car_definition.h"
#include "platform/scenes.h"

namespace kestrova {

// The cars come from the game manager when the scene builds (all of the game's cars).
void RegisterScanScene(SceneManager& scenes);
class CarScanManager;
// Builds the scene's objects into the current scene for these cars; answers the scan screen.
CarScanManager* BuildScanScene(const std::vector<const CarDefinition*>& cars);

}  // namespace kestrova
