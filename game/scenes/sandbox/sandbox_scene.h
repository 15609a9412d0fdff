#pragma once
// The sandbox: one drivable car with the chase camera and a speed and gear readout, and
// traffic cars lapping, on a track scene when one is named and registered (the cars start on
// its chain and follow it), otherwise on flat ground round a circle. It is what the program
// opens until the start-up and garage flow exists.

#include <string>

#include "platform/scenes.h"

namespace kestrova {

inline constexpr const char* kSandboxScene = "Sandbox";

struct SandboxOptions {
  int trafficCars = 5;     // computer-driven cars besides the player's
  bool autopilot = false;  // the player's car drives itself (headless runs)
  float loopRadius = 60;   // m, the circle on flat ground
  std::string trackScene;  // "Race_Circuit", "Coast_Road_new", or empty for flat ground
};

void RegisterSandboxScene(SceneManager& scenes, const SandboxOptions& options);
// Loads the track scene (when named and registered), then the sandbox over it.
void LoadSandbox(SceneManager& scenes, const SandboxOptions& options);

}  // namespace kestrova
