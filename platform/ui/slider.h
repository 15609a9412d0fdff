#pragma once
// A value between a minimum and a maximum, set by code or by pressing and dragging along it.

#include "platform/ui/selectable.h"

namespace kestrova::ui {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;    // its anchors follow the value
  Ref<RectTransform> handleRect;  // placed at the value

  float value() const { return Constrain(value_); }  // within the current range
  // Clamps to the range (and rounds with wholeNumbers); notifies when the value changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float n);
  Event<float> onValueChanged;
  // The pointer let go of the slider (after a press or a drag), with the value it left.
  Event<float> onRelease;
  bool horizontal() const {
    return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  }
  bool reversed() const {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override {}
  void OnDrag(PointerEventData& e) override;

 private:
  float Constrain(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void DragTo(Vector2 screenPoint);

  float value_ = 0;
};

}  // namespace kestrova::ui
