#pragma once
// A panel that slides between a closed and an open place over `openTime` seconds, turning
// its arrow half a turn on the way; some objects are shown only while it is closed, others
// only while it is not.

#include <vector>

#include "platform/objects.h"

namespace kestrova {

namespace ui {
class RectTransform;
}

enum class SlidingPanelState { OPEN = 0, CLOSED = 1, OPENING = 2, CLOSING = 3 };

class SlidingPanel : public Component {
 public:
  Ref<ui::RectTransform> rTransform;  // its own rectangle when unset
  float openXpos = 0, openYpos = 0, closedXpos = 0, closedYpos = 0;
  float openTime = 0.3f;
  float timer = 0;
  SlidingPanelState currentState = SlidingPanelState::CLOSED;
  Ref<GameObject> arrow;
  Vector3 closedArrowRotation;
  bool playCarSound = false;
  std::vector<Ref<GameObject>> toDisplayWhenClosed;
  // Drawn and pressable except while closed: what waits beyond the screen's edge is not drawn
  // or focused.
  std::vector<Ref<GameObject>> toHideWhenClosed;

  void Start() override;
  void Update() override;
  void OpenPanel();
  void ClosePanel();
  void TogglePanel();
  void UpdateDisplayedItems();

 private:
  void Place(float a);
};

}  // namespace kestrova
