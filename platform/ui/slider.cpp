/*
 * Keeps a number within a range and moves the fill's and handle's anchors to show it. Pointer
 * presses and drags become a fraction of an area, then a value, and end in Set like values from
 * code. Set stores and redraws before it notifies, so listeners find the slider up to date.
 */
#include "platform/ui/slider.h"

#include <cmath>

namespace kestrova::ui {

float Slider::Constrain(float v) const {
  // The ends may be given in either order; sorting them gives Clamp a valid range.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = Mathf::Clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
  v = Constrain(v);
  // Compares with the value as the current range shows it: if 8 is stored and maxValue drops to 5,
  // setting 5 raises no event.
  bool changed = v != value();
  value_ = v;
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(v);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
  return minValue == maxValue ? 0 : Mathf::InverseLerp(minValue, maxValue, value());
}

void Slider::SetNormalizedValue(float n) { SetValue(Mathf::Lerp(minValue, maxValue, n)); }

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  int axis = horizontal() ? 0 : 1;
  auto set = [axis](Vector2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
  if (RectTransform* fill = fillRect.get()) {
    // The fill grows from the slider's start edge to the value.
    set(fill->anchorMin, reversed() ? 1 - n : 0);
    set(fill->anchorMax, reversed() ? 1 : n);
  }
  if (RectTransform* handle = handleRect.get()) {
    float at = reversed() ? 1 - n : n;
    set(handle->anchorMin, at);
    set(handle->anchorMax, at);
  }
}

void Slider::DragTo(Vector2 screenPoint) {
  // Dragging runs along the area the handle (or the fill) moves in.
  RectTransform* area = nullptr;
  if (RectTransform* h = handleRect.get()) area = h->parentRect();
  if (!area)
    if (RectTransform* f = fillRect.get()) area = f->parentRect();
  // Without a handle or fill parent, the slider's own rectangle is the track.
  if (!area) area = &RectOf(gameObject());
  Rect r = area->screenRect();
  // For x = 100 and width 200, a pointer at 150 gives 0.25, or 0.75 once reversed. An area without
  // size gives 0 instead of dividing by zero.
  float n = horizontal() ? (r.width > 0 ? (screenPoint.x - r.x) / r.width : 0)
                         : (r.height > 0 ? (screenPoint.y - r.y) / r.height : 0);
  n = Mathf::Clamp01(n);
  SetNormalizedValue(reversed() ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) DragTo(e.position);
}

void Slider::OnPointerUp(PointerEventData& e) {
  // Read before the base handler runs, since that call may change the pressed state.
  const bool wasPressed = isPressed();
  Selectable::OnPointerUp(e);
  if (wasPressed) onRelease.Invoke(value());
}

void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) DragTo(e.position);
}

}  // namespace kestrova::ui
