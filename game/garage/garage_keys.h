#pragma once
// The garage from the keyboard and pad: Left/Right walk the carousel (or the challenge cards
// while they are open), Escape or B closes the topmost panel or pop-up. Enter presses the
// focused control, which the garage's menus pre-select (Challenges, then Start).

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
