#pragma once
// Which keys and gamepad controls press which on-screen touch zones, which tilt the device,
// and which key turns the mouse into a second finger. Kept in a JSON settings file so players
// can remap; a missing or broken file leaves the defaults (a broken one is reported).

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/input/key_names.h"
#include "platform/math.h"

namespace kestrova {

struct TouchZone {
  std::string name;
  Vector2 point;  // fraction of the screen, origin bottom left
  std::vector<KeyCode> keys;
  std::vector<std::string> gamepad;  // SDL game controller names: "a", "righttrigger", ...
};

struct InputMapping {
  std::vector<TouchZone> zones;
  std::vector<KeyCode> tiltLeft, tiltRight;
  float maxTilt = 0.5f;   // g along the device's x at full tilt
  float tiltRate = 2.5f;  // g a second while a tilt key is held
  std::string tiltAxis = "leftx";
  KeyCode secondFinger = KeyCode::LeftControl;
  float triggerThreshold = 0.3f;  // an analogue trigger presses its zone past this

  static InputMapping Defaults();
  // Defaults with the file's entries on top; logs and keeps the defaults on a bad file.
  static InputMapping Load(const std::string& path);
  bool Save(const std::string& path) const;
};

}  // namespace kestrova
