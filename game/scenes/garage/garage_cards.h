#pragma once
// The challenge selection panel of the garage screen (six cards, start and close), and the
// small display helpers of the screen.

#include "platform/objects.h"

namespace kestrova {

namespace ui {
class Text;
}
class GarageUIManager;

void BuildChallengeCards(GarageUIManager& screen, GameObject* canvas);

// Shows the selected car's name.
class SelectedCarName : public Component {
 public:
  Ref<ui::Text> text;
  void Update() override;
};

// Marks card `index` while it is the chosen challenge, and enables the start button only
// once one is chosen.
class ChallengeCardMarker : public Component {
 public:
  int index = -1;  // -1: this is the start button
  Ref<GameObject> mark;
  // At once when shown, so that no frame offers a Start that cannot be pressed.
  void OnEnable() override { Update(); }
  void Update() override;
};

}  // namespace kestrova
