#pragma once
// Settings shared by a subtree: its opacity and whether it takes input. They multiply (alpha)
// or combine (interactable, blocksRaycasts) with the groups above unless ignoreParentGroups.

#include "platform/objects.h"

namespace kestrova::ui {

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// Clips the drawing and the hits of its children to its own rectangle.
class RectMask2D : public Component {};

// The combined groups at an object (the product of alphas and so on up the tree).
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState GroupStateAt(const GameObject& object);

}  // namespace kestrova::ui
