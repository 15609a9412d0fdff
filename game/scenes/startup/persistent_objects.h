#pragma once
// The objects of the start-up scene that outlive every scene change: the game manager with
// the car list, the player profile, the localization manager, the audio manager with the
// interface sounds, and the screen fader with its overlay. Built the way the scene authors
// them (fields set before Awake), and moved to the scene that survives scene loads.
//
// Each subsystem's own share (the garage's carousel and anchors, for instance) is added by the
// caller through `addShares`, which runs before any Awake, so this stays free of the scenes
// that build on it.

#include <functional>

#include "game/core/game_records.h"
#include "platform/objects.h"

namespace kestrova {

// Sorting order of the fader's canvas: above the pop-up layer and every scene's interface.
inline constexpr int kFaderCanvasOrder = 100;

// Builds the kept "Managers" object. `records` must outlive the run. When a game manager is
// already registered nothing is built and the existing managers object is answered.
GameObject& BuildPersistentObjects(const GameRecords& records,
                                   const std::function<void(GameObject& managers)>& addShares = {});

}  // namespace kestrova
