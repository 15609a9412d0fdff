#pragma once
// One paint button of the colours panel: the paint's swatch, a lock with the points price
// while the paint is not unlocked, and a highlight that blinks when it becomes available.

#include "platform/objects.h"

namespace kestrova {

namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

class ColorPicker : public Component {
 public:
  int colorIndex = 0;
  Ref<ui::Image> color;    // tinted with the paint's colour
  Ref<GameObject> effect;  // a sheen over the swatch, on with the button
  Ref<GameObject> locked;  // the lock overlay
  Ref<ui::Text> price;     // points needed
  Ref<ui::Button> button;  // its own button, taken at creation
  bool wasLocked = false;
  Ref<ui::Image> highlight;  // blinks when the paint becomes available

  void Awake() override;
  void Update() override;

 private:
  void SetOn(bool on);
};

}  // namespace kestrova
