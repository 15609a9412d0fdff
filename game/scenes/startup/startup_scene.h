#pragma once
// The start-up scene "Startup": the splash with its loading percentage and the objects that
// outlive every scene (built once). The program opens it first.

#include <functional>

#include "platform/scenes.h"

namespace kestrova {

inline constexpr const char* kStartupScene = "Startup";

// `buildManagers` makes the kept managers with the shares the run needs (BuildPersistentObjects
// or a caller's wrapper of it); it runs when the scene is built and does nothing once they exist.
void RegisterStartupScene(SceneManager& scenes, std::function<void()> buildManagers);

}  // namespace kestrova
