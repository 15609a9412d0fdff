/*
 * Turns anchors, pivot, offset and size into screen rectangles. layout() climbs to the root
 * canvas, and LayoutIn then places each rectangle in its parent's result on the way back down.
 * Nothing is cached: a query recomputes the chain, so a changed field shows in the next call, and
 * code that needs several values does better to keep one RectLayout.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas.h"

namespace kestrova::ui {

// The corners are sorted because a negative scale mirrors the rectangle: local x from -50 to 50 at
// scale -1 and origin 0 gives a.x = 50 and b.x = -50, and the width must still be 100.
Rect RectLayout::screenRect() const {
  Vector2 a = ToScreen({local.xMin(), local.yMin()});
  Vector2 b = ToScreen({local.xMax(), local.yMax()});
  float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0};
}

bool RectLayout::Contains(Vector2 screenPoint, float degrees) const {
  if (degrees == 0) return screenRect().Contains(screenPoint);
  // Turn the point back by the rectangle's angle instead of turning the rectangle.
  const float a = -degrees * Mathf::Deg2Rad, c = std::cos(a), s = std::sin(a);
  const Vector2 d = screenPoint - origin;
  return screenRect().Contains(origin + Vector2{d.x * c - d.y * s, d.x * s + d.y * c});
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {};
  sizeDelta = {};
}

// Solves size = anchor span + sizeDelta for sizeDelta. In a parent 400 wide with anchors 0.25 and
// 0.75 the span is 200, so a wanted size of 300 stores 100.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Vector2 parentSize = parentRect() ? parentRect()->size() : Canvas::ScreenSize();
  if (axis == Axis::Horizontal)
    sizeDelta.x = size - parentSize.x * (anchorMax.x - anchorMin.x);
  else
    sizeDelta.y = size - parentSize.y * (anchorMax.y - anchorMin.y);
}

RectTransform* RectTransform::parentRect() const {
  Transform* p = transform().parent();
  return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

RectLayout RectTransform::LayoutIn(const RectLayout& parent) const {
  Vector2 pmin{parent.local.xMin(), parent.local.yMin()};
  Vector2 psize = parent.local.size();
  Vector2 amin{pmin.x + anchorMin.x * psize.x, pmin.y + anchorMin.y * psize.y};
  Vector2 amax{pmin.x + anchorMax.x * psize.x, pmin.y + anchorMax.y * psize.y};
  // In a parent with local x from -100 to 100, anchors 0 and 1, sizeDelta -20, pivot 0.5 and
  // offset 10 give a width of 180, a pivot at 10 and a local rectangle from -90 to 90.
  Vector2 size = amax - amin + sizeDelta;
  Vector2 pivotAt{amin.x + (amax.x - amin.x) * pivot.x + anchoredPosition.x,
                  amin.y + (amax.y - amin.y) * pivot.y + anchoredPosition.y};
  Vector3 s = transform().localScale();
  RectLayout out;
  out.origin = parent.ToScreen(pivotAt);
  out.scale = {parent.scale.x * s.x, parent.scale.y * s.y};
  out.local = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  return out;
}

RectLayout RectTransform::layout() const {
  if (const auto* c = GetComponent<Canvas>(); c && c->isRootCanvas()) return c->RootLayout();
  if (RectTransform* p = parentRect()) return LayoutIn(p->layout());
  // Outside any canvas: laid out in the screen at one pixel per unit.
  RectLayout screen;
  Vector2 size = Canvas::ScreenSize();
  screen.local = {0, 0, size.x, size.y};
  return LayoutIn(screen);
}

void RectTransform::SetScreenPosition(Vector2 screenPoint) {
  RectLayout now = layout();
  Vector2 d = screenPoint - now.origin;
  // The parent's scale converts pixels to the units anchoredPosition is in.
  Vector3 s = transform().localScale();
  // The layout's scale includes this object's own, which is divided out. With a parent scale of 2
  // and an own scale of 0.5, now.scale is 1 and the quotient 2, so a move of 10 pixels adds 5
  // units. An own scale of 0 can't be divided out, and 1 is used.
  Vector2 parentScale{s.x != 0 ? now.scale.x / s.x : 1, s.y != 0 ? now.scale.y / s.y : 1};
  if (parentScale.x != 0) anchoredPosition.x += d.x / parentScale.x;
  if (parentScale.y != 0) anchoredPosition.y += d.y / parentScale.y;
}

Vector2 RectTransform::ScreenToLocalPoint(Vector2 screenPoint) const {
  RectLayout l = layout();
  return {l.scale.x != 0 ? (screenPoint.x - l.origin.x) / l.scale.x : 0,
          l.scale.y != 0 ? (screenPoint.y - l.origin.y) / l.scale.y : 0};
}

RectTransform& RectOf(GameObject& object) {
  if (auto* r = object.GetComponent<RectTransform>()) return *r;
  return *object.AddComponent<RectTransform>();
}

}  // namespace kestrova::ui
