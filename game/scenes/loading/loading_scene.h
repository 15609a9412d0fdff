#pragma once
// The scene "Loading": the loading screen with the challenge's track, variant, texts, icon,
// best score, progress and tap prompt. The race launch loads it in place of the garage.

namespace kestrova {

class SceneManager;

void RegisterLoadingScene(SceneManager& scenes);

}  // namespace kestrova
