#pragma once
// Runs the game: the window build (SDL window, GL renderer, interface, console panel, sound
// and input) or the headless one (recorded drawing, silent sound, fixed frame time), the
// sandbox scene, and the stop conditions of the command line.

#include "app/app_options.h"

namespace kestrova {

int RunGame(const AppOptions& options);

}  // namespace kestrova
