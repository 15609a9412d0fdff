#pragma once
// The developer console's built-in entries: quitting, screenshots, quality and shadows,
// time scale and the frame statistics readout.

#include <functional>
#include <string>

#include "platform/console.h"

namespace kestrova {

struct ConsoleHooks {
  std::function<void()> quit;
  std::function<void(const std::string& path)> screenshot;
  bool* showStats = nullptr;
};

void RegisterBuiltInCommands(Console& console, const ConsoleHooks& hooks);

}  // namespace kestrova
