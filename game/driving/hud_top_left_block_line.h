#pragma once
// One information line at the HUD's top left: a background, a title and an info text, with
// the colours for a good and a bad value.

#include "platform/objects.h"
#include "platform/ui.h"

namespace kestrova {

class TopLeftBlockLine : public Component {
 public:
  Ref<ui::Image> BackGround;
  Ref<ui::Text> Title;
  Ref<ui::Text> Info;
  Color GoodColor{0.18f, 0.8f, 0.25f, 1};
  Color BadColor{0.9f, 0.15f, 0.12f, 1};
};

}  // namespace kestrova
