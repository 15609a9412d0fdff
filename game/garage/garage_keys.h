#pragma once
// The garage from the keyboard: Left/Right walk the carousel (or the challenge cards while
// they are open), Enter opens the challenges (and starts the chosen one), Escape closes the
// topmost panel or pop-up.

#include <vector>

#include "platform/objects.h"

namespace kestrova {

class GarageKeys : public Component {
 public:
  // Extra panels Escape closes, topmost first (the help and history pages...).
  std::vector<Ref<GameObject>> closable;

  void Update() override;
  // Closes the topmost open panel; false when nothing was open.
  bool CloseTop();
};

}  // namespace kestrova
