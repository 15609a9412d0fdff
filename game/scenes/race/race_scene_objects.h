#pragma once
// What makes a track scene raceable, added by the track scene's builder after its road, start
// lines and road blocks: the race sequence, the HUD canvas, the player's chase camera, the
// intro and finish cameras, the start-line switch and the road blocks of the scene.

#include "game/track/track_scene_layout.h"

namespace kestrova {

void AddRaceSceneObjects(const TrackSceneLayout& layout);

}  // namespace kestrova
