#pragma once
// Key names as the settings files and scripts write them ("UpArrow", "W", "Space",
// "LeftControl"...).

#include <string>

#include "platform/input/input.h"

namespace kestrova {

const char* KeyName(KeyCode key);
KeyCode KeyFromName(const std::string& name);  // KeyCode::None when unknown

}  // namespace kestrova
