#pragma once
// Turns each frame's touches (or, without touches, the mouse) into pointer notifications for
// the topmost interface element that takes hits: enter and exit, down, up, click, drag, scroll.
// One per scene is enough; it runs in Update and keeps the selected object (the focused field
// or the control the keyboard and pad have focused, see navigation.h).

#include <map>
#include <vector>

#include "platform/ui/navigation.h"
#include "platform/ui/pointer_events.h"

namespace kestrova::ui {

// Every element at the screen point that takes hits, topmost first.
std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);
// True when an element that takes hits covers the point.
bool IsPointerOverUI(Vector2 screenPoint);

class EventSystem : public Component {
 public:
  float pixelDragThreshold = 10;  // screen pixels a press moves before it becomes a drag

  static EventSystem* current();

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  void SetSelectedGameObject(GameObject* object);
  // True while the finger (or -1: the mouse) is over an element that takes hits.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  const PointerEventData* GetPointer(int pointerId) const;

  // The keyboard or pad focus is drawn while those were the last input, or after a menu key.
  bool focusShown() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void LateUpdate() override;

 private:
  void ProcessTouches();
  void ProcessMouse();
  void Process(PointerEventData& p, Vector2 position, bool pressed, bool released);
  void Press(PointerEventData& p, GameObject* hit);
  void Release(PointerEventData& p, GameObject* hit);
  void Drag(PointerEventData& p);
  void EnterExit(PointerEventData& p, GameObject* hit);
  void Cancel(PointerEventData& p);
  void Navigate();

  bool keysUsed_ = false;   // a menu key came after the last pointer press
  bool autoFocus_ = false;  // the focus is a menu's default, not yet moved by the player
  Ref<GameObject> focusFrame_;

  std::map<int, PointerEventData> pointers_;
  Ref<GameObject> selected_;
};

}  // namespace kestrova::ui
