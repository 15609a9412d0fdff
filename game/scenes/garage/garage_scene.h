#pragma once
// The garage scene "Garage_Scene": the showroom, the camera with its orbit controller, the
// car picker and the garage screen. The cars themselves stand on the game manager's anchors,
// which outlive the scene.

#include "platform/scenes.h"

namespace kestrova {

void RegisterGarageScene(SceneManager& scenes);

}  // namespace kestrova
