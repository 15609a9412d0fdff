/*
 * Scrolls by moving the content rectangle in screen pixels. Drags, the wheel,
 * SetNormalizedPosition and the motion in LateUpdate all go through MoveContent, which drops
 * locked axes and raises onValueChanged. Overshoot tells how far the content is from covering the
 * view, and the movement type decides what is done about it. A drag builds up velocity_, which
 * LateUpdate uses once OnEndDrag has cleared dragging_.
 */
#include "platform/ui/scroll_rect.h"

#include <cmath>

#include "platform/scheduling.h"

namespace kestrova::ui {

namespace {
// Offset that brings [cmin, cmax] back over [vmin, vmax]; content smaller than the view
// counts as grown to the view's size around its pivot.
float AxisOffset(float cmin, float cmax, float vmin, float vmax, float pivot) {
  // Content 60 long in a view from 0 to 100 has an excess of 40. With pivot 0 only cmax grows, so
  // the content comes to rest at the low edge; with pivot 1 it rests at the high edge.
  float excess = (vmax - vmin) - (cmax - cmin);
  if (excess > 0) {
    cmin -= excess * pivot;
    cmax += excess * (1 - pivot);
  }
  if (cmin > vmin) return vmin - cmin;
  if (cmax < vmax) return vmax - cmax;
  return 0;
}

float AxisNormalized(float cmin, float csize, float vmin, float vsize) {
  // Tested first because equal sizes would make the division below divide by zero.
  if (csize <= vsize) return vmin > cmin ? 1.0f : 0.0f;
  return (vmin - cmin) / (csize - vsize);
}
}  // namespace

Rect ScrollRect::ViewRect() const {
  if (RectTransform* v = viewport.get()) return v->screenRect();
  return RectOf(gameObject()).screenRect();
}

Vector2 ScrollRect::Overshoot(Vector2 moveBy) const {
  RectTransform* c = content.get();
  if (!c) return {};
  Rect cr = c->screenRect(), vr = ViewRect();
  Vector2 o;
  if (horizontal) o.x = AxisOffset(cr.xMin() + moveBy.x, cr.xMax() + moveBy.x, vr.xMin(), vr.xMax(), c->pivot.x);
  if (vertical) o.y = AxisOffset(cr.yMin() + moveBy.y, cr.yMax() + moveBy.y, vr.yMin(), vr.yMax(), c->pivot.y);
  return o;
}

void ScrollRect::MoveContent(Vector2 d) {
  RectTransform* c = content.get();
  if (!c) return;
  if (!horizontal) d.x = 0;
  if (!vertical) d.y = 0;
  // Without this return, listeners would be called for corrections that move nothing, such as
  // clamping content already in place.
  if (d.x == 0 && d.y == 0) return;
  c->SetScreenPosition(c->screenPosition() + d);
  onValueChanged.Invoke(normalizedPosition());
}

Vector2 ScrollRect::normalizedPosition() const {
  RectTransform* c = content.get();
  if (!c) return {};
  Rect cr = c->screenRect(), vr = ViewRect();
  return {AxisNormalized(cr.x, cr.width, vr.x, vr.width), AxisNormalized(cr.y, cr.height, vr.y, vr.height)};
}

void ScrollRect::SetNormalizedPosition(Vector2 n) {
  RectTransform* c = content.get();
  if (!c) return;
  Rect cr = c->screenRect(), vr = ViewRect();
  Vector2 d;
  // With content 300 wide, a view 100 wide and n.x = 0.25, the content's left edge belongs 50
  // pixels left of the view's; d is the distance still to go. An axis whose content fits the view
  // stays put.
  if (cr.width > vr.width) d.x = (vr.x - Mathf::Clamp01(n.x) * (cr.width - vr.width)) - cr.x;
  if (cr.height > vr.height) d.y = (vr.y - Mathf::Clamp01(n.y) * (cr.height - vr.height)) - cr.y;
  MoveContent(d);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  dragging_ = true;
  // From the press on, so that the content follows the finger exactly.
  lastPosition_ = e.pressPosition;
  velocity_ = {};
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_) OnBeginDrag(e);
  Vector2 d = e.position - lastPosition_;
  lastPosition_ = e.position;
  if (movementType == MovementType::Elastic) {
    // Past the edge the content follows the finger at half speed, as if on a spring.
    Vector2 over = Overshoot(d);
    if (over.x != 0) d.x *= 0.5f;
    if (over.y != 0) d.y *= 0.5f;
  }
  MoveContent(d);
  if (movementType == MovementType::Clamped) MoveContent(Overshoot({}));
  float dt = Time::unscaledDeltaTime();
  // Smooths the speed so that one jerky frame doesn't decide the throw: at dt = 0.02 the newest
  // speed weighs 0.2, and from 0.1 seconds up it replaces the old one.
  if (inertia && dt > 0) velocity_ = Vector2::Lerp(velocity_, d / dt, Mathf::Clamp01(dt * 10));
}

void ScrollRect::OnScroll(PointerEventData& e) {
  // Wheel up shows what lies above: the content moves down.
  float amount = -e.scrollDelta * scrollSensitivity;
  Vector2 d = vertical ? Vector2{0, amount} : Vector2{amount, 0};
  MoveContent(d);
  if (movementType != MovementType::Unrestricted) MoveContent(Overshoot({}));
}

void ScrollRect::LateUpdate() {
  if (dragging_ || !content) return;
  float dt = Time::unscaledDeltaTime();
  if (dt <= 0) return;
  Vector2 over = Overshoot({});
  if (movementType == MovementType::Elastic && (over.x != 0 || over.y != 0)) {
    // At dt = 0.02 and elasticity 0.1 a frame closes a fifth of the remaining gap. The clamp keeps
    // a long frame from springing past the edge.
    float k = elasticity > 0 ? Mathf::Clamp01(dt / elasticity) : 1;
    Vector2 step{over.x * k, over.y * k};
    // Close enough: finish the spring instead of creeping forever.
    if (std::fabs(over.x) < 0.5f) step.x = over.x;
    if (std::fabs(over.y) < 0.5f) step.y = over.y;
    MoveContent(step);
    if (over.x != 0) velocity_.x = 0;
    if (over.y != 0) velocity_.y = 0;
    return;
  }
  if (!inertia || (velocity_.x == 0 && velocity_.y == 0)) return;
  // Raising the rate to dt makes the slowdown independent of frame rate: two frames of 0.05
  // seconds slow it as much as one of 0.1.
  velocity_ *= std::pow(decelerationRate, dt);
  // Decay alone only approaches zero, so below one pixel per second the motion is ended.
  if (velocity_.magnitude() < 1) velocity_ = {};
  MoveContent(velocity_ * dt);
  if (movementType == MovementType::Clamped) {
    Vector2 o = Overshoot({});
    if (o.x != 0) velocity_.x = 0;
    if (o.y != 0) velocity_.y = 0;
    MoveContent(o);
  }
}

}  // namespace kestrova::ui
