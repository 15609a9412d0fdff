#pragma once
// Objects that speak to a touch screen (touch-button modes, tilt, the steering wheel, "tap"
// wording) are shown only while the last input was a touch; at a keyboard, a mouse or a pad
// the desktop objects show instead.

#include <vector>

#include "platform/objects.h"

namespace kestrova {

class TouchOnly : public Component {
 public:
  std::vector<Ref<GameObject>> touchObjects;    // shown after touches
  std::vector<Ref<GameObject>> desktopObjects;  // shown after keys, clicks or a pad

  void OnEnable() override { Update(); }
  void Update() override;
};

}  // namespace kestrova
