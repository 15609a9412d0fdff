#pragma once
// `kestrova sandbox [--track NAME]`: the sandbox on a track, driven by the player in a window
// or by the autopilot headless.

namespace kestrova {

class CommandLine;

void AddSandboxCommand(CommandLine& cli);

}  // namespace kestrova
