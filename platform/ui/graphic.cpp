/*
 * Caches a graphic's rect transform and looks it up again when the reference is empty.
 */
#include "platform/ui/graphic.h"

namespace kestrova::ui {

RectTransform& Graphic::rectTransform() const {
  if (RectTransform* r = rect_.get()) return *r;
  RectTransform& r = RectOf(gameObject());
  rect_ = &r;
  return r;
}

}  // namespace kestrova::ui
