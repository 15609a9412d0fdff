#pragma once
// Sizes a fade image of unit size to cover the screen in pixels.

#include "platform/objects.h"

namespace kestrova {

class FadeOut : public Component {
 public:
  void Awake() override;
};

}  // namespace kestrova
