/*
 * Limits the fill amount and fits a picture to its sprite's size or proportions.
 */
#include "platform/ui/image.h"

namespace kestrova::ui {

void Image::SetFillAmount(float amount) { fillAmount_ = Mathf::Clamp01(amount); }

void Image::SetNativeSize() {
  if (!sprite) return;
  RectTransform& r = rectTransform();
  r.anchorMax = r.anchorMin;
  r.sizeDelta = sprite->size;
}

Rect Image::DrawRect(Rect screenRect) const {
  if (!preserveAspect || !sprite || sprite->size.x <= 0 || sprite->size.y <= 0 || screenRect.height <= 0)
    return screenRect;
  float aspect = sprite->size.x / sprite->size.y;
  float w = screenRect.width, h = screenRect.height;
  // A 2:1 sprite in a 300x100 rectangle gets 200x100, since 3 > 2; in 100x100 it gets 100x50.
  if (w / h > aspect)
    w = h * aspect;
  else
    h = w / aspect;
  Vector2 c = screenRect.center();
  return {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
}

}  // namespace kestrova::ui
