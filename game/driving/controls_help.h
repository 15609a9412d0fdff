#pragma once
// The pause panel's list of controls for the device the player uses now (keyboard and mouse
// or gamepad), read from the input source's bindings. Shows nothing where the source has no
// bindings (a phone's touch screen).

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/objects.h"
#include "platform/ui.h"

namespace kestrova {

class ControlsHelp : public Component {
 public:
  Ref<ui::Text> text;  // made under the HUD's pause panel at start when not set

  // One line per action bound on `device`: "throttle: UpArrow, W".
  static std::string Describe(const std::vector<InputBinding>& bindings, InputDevice device);

  void Start() override;
  void Update() override;
};

}  // namespace kestrova
