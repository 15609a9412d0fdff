#pragma once
// A picture with a regional variant: it keeps its authored sprite until the country is known,
// then switches once and stays.

#include "platform/objects.h"
#include "platform/ui.h"

namespace kestrova {

class ImageVersionSwitch : public Component {
 public:
  ui::SpritePtr mySprite, idSprite;
  bool set = false;

  void Awake() override;
  void Update() override;

 private:
  Ref<ui::Image> image_;
};

}  // namespace kestrova
