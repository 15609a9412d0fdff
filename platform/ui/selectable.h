#pragma once
// A control the player can press: it tracks hover and press, and tints its target graphic
// by state (normal, highlighted, pressed, selected, disabled).

#include "platform/ui/graphic.h"
#include "platform/ui/pointer_events.h"

namespace kestrova::ui {

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
enum class Transition { None, ColorTint };

struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;  // seconds of real time
};

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;  // the object's own graphic when unset

  // Own flag and every canvas group above allow it.
  bool IsInteractable() const;
  SelectionState currentSelectionState() const;
  // A pointer pressed on it and not yet let go.
  bool isPressed() const { return pointerDown_; }

  void OnPointerEnter(PointerEventData& e) override { pointerInside_ = true; }
  void OnPointerExit(PointerEventData& e) override { pointerInside_ = false; }
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override { pointerDown_ = false; }
  void OnSelect(PointerEventData& e) override { selected_ = true; }
  void OnDeselect(PointerEventData& e) override { selected_ = false; }
  void OnDisable() override;
  // Moves the tint towards the state's colour.
  void LateUpdate() override;

 protected:
  Graphic* graphic() const;

 private:
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool selected_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;
  void OnPointerClick(PointerEventData& e) override;
  // Clicks as a pointer would, when active and interactable.
  void Press();
};

}  // namespace kestrova::ui
