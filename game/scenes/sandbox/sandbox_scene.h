#pragma once
// The sandbox: one drivable car with the chase camera and a speed and gear readout, traffic
// cars lapping a loop, on flat ground under the circuit's sky. It is what the program opens
// until the start-up and garage flow exists.

#include "platform/scenes.h"

namespace kestrova {

inline constexpr const char* kSandboxScene = "Sandbox";

struct SandboxOptions {
  int trafficCars = 5;     // computer-driven cars besides the player's
  bool autopilot = false;  // the player's car drives itself (headless runs)
  float loopRadius = 60;   // m, the traffic loop and the autopilot's circle
};

void RegisterSandboxScene(SceneManager& scenes, const SandboxOptions& options);

}  // namespace kestrova
