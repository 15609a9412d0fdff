/*
 * Each LateUpdate turns input into a distance and two turning speeds, adds the speeds to yaw and
 * pitch, then places the orbiter from those values. The speeds outlive the press, which is what
 * lets a spin coast. Boxes to avoid shorten only the placement, not the stored distance.
 */
#include "platform/gestures/orbit_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/input.h"
#include "platform/math.h"
#include "platform/scheduling.h"
#include "platform/ui/event_system.h"

namespace kestrova {

namespace {
// Where a ray from `from` along the unit `dir` enters `box` (slab test); false when it misses or
// starts inside.
bool Entry(const Bounds& box, Vector3 from, Vector3 dir, float& enter) {
  // Starting at 0 rejects boxes behind the ray: their exit is negative, so near exceeds far.
  float near = 0, far = 1e9f;
  const float o[] = {from.x, from.y, from.z}, d[] = {dir.x, dir.y, dir.z};
  const Vector3 lo = box.min(), hi = box.max();
  const float l[] = {lo.x, lo.y, lo.z}, h[] = {hi.x, hi.y, hi.z};
  bool inside = true;
  for (int a = 0; a < 3; ++a) {
    if (o[a] < l[a] || o[a] > h[a]) inside = false;
    // A ray parallel to this pair of faces never crosses them, so only the origin's place decides,
    // and the division below is avoided.
    if (std::fabs(d[a]) < 1e-6f) {
      if (o[a] < l[a] || o[a] > h[a]) return false;
      continue;
    }
    float t0 = (l[a] - o[a]) / d[a], t1 = (h[a] - o[a]) / d[a];
    if (t0 > t1) std::swap(t0, t1);
    near = std::max(near, t0);
    far = std::min(far, t1);
    if (near > far) return false;
  }
  enter = near;
  return !inside;
}
}  // namespace

Transform& OrbitController::orbiterTransform() { return orbiter ? orbiter->transform() : transform(); }

// The offset is added in world axes, so it does not turn with the target.
Vector3 OrbitController::pivot() const {
  return orbitTarget ? orbitTarget->transform().position() + targetOffset : targetOffset;
}

void OrbitController::ResetAngles() {
  horizontalPanSpeed = verticalPanSpeed = 0;
  Vector3 away = orbiterTransform().position() - pivot();
  float length = away.magnitude();
  if (length < 1e-4f) return;
  // From 3 above and 4 behind on z, length is 5 and look is (0, -0.6, 0.8): yaw 0, pitch about
  // 36.9. The inner clamp keeps rounding from taking asin out of its domain.
  Vector3 look = away * (-1.0f / length);
  yaw_ = std::atan2(look.x, look.z) * Mathf::Rad2Deg;
  pitch_ = Mathf::Clamp(std::asin(Mathf::Clamp(-look.y, -1.0f, 1.0f)) * Mathf::Rad2Deg, minPitch, maxPitch);
  distance_ = Mathf::Clamp(length, minDistance, maxDistance);
}

void OrbitController::Apply() {
  Quaternion turn = Quaternion::Euler(pitch_, yaw_, 0);
  Vector3 at = pivot();
  const Vector3 out = turn * Vector3{0, 0, -1};
  // A local copy, so the orbiter returns to its full distance once no box is in the way. It may
  // fall below minDistance.
  float reach = distance_;
  for (const Bounds& box : keepOut) {
    const Bounds grown{box.center, box.extents + Vector3{keepOutMargin, keepOutMargin, keepOutMargin}};
    float enter = 0;
    if (Entry(grown, at, out, enter) && enter < reach) reach = enter;
  }
  Transform& t = orbiterTransform();
  t.SetPosition(at + out * reach);
  t.SetRotation(turn);
}

void OrbitController::ReadGestures(float dt) {
  Vector2 drag;
  float zoom = 1;  // distance multiplier
  const auto& touches = Input::touches();
  if (touches.size() >= 2) {
    float span = (touches[0].position - touches[1].position).magnitude();
    // Fingers spreading from 100 to 200 pixels give 0.5, halving the distance. The first frame of
    // a pinch has no earlier span and leaves it alone.
    if (lastPinch_ > 0 && span > 1) zoom = lastPinch_ / span;
    lastPinch_ = span;
    // A finger left down after a pinch cannot orbit until a new press begins.
    dragging_ = false;
  } else {
    lastPinch_ = 0;
    Vector2 mouse = static_cast<Vector2>(Input::mousePosition());
    if (touches.size() == 1) {
      const Touch& touch = touches[0];
      if (touch.phase == TouchPhase::Began) dragging_ = !ui::IsPointerOverUI(touch.position);
      if (dragging_ && touch.phase == TouchPhase::Moved) drag = touch.deltaPosition;
      if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) dragging_ = false;
    } else {
      if (Input::GetMouseButtonDown(0)) dragging_ = !ui::IsPointerOverUI(mouse);
      if (dragging_ && Input::GetMouseButton(0)) drag = mouse - lastMouse_;
      if (!Input::GetMouseButton(0)) dragging_ = false;
    }
    lastMouse_ = mouse;
    float wheel = Input::mouseScrollDelta();
    // Steps multiply: at 0.12, one takes 6 to 5.28, and one back restores it.
    if (wheel != 0 && !ui::IsPointerOverUI(mouse)) zoom *= std::pow(1 - zoomPerWheelStep, wheel);
  }
  distance_ = Mathf::Clamp(distance_ * zoom, minDistance, maxDistance);
  // Dividing by dt here cancels the multiplication in LateUpdate: 10 pixels at 0.3 turn 3 degrees
  // at any frame rate. Holding still sets the speeds to 0.
  if (dragging_ && dt > 0) {
    // The spin follows the finger while it is down and keeps its last speed when it lifts.
    horizontalPanSpeed = drag.x * degreesPerPixel / dt;
    verticalPanSpeed = -drag.y * degreesPerPixel / dt;
  }
}

void OrbitController::LateUpdate() {
  if (!orbitTarget) return;
  float dt = Time::deltaTime();
  ReadGestures(dt);
  yaw_ = Mathf::Repeat(yaw_ + horizontalPanSpeed * dt, 360);
  pitch_ = Mathf::Clamp(pitch_ + verticalPanSpeed * dt, minPitch, maxPitch);
  if (!dragging_) {
    // Exponential decay makes two half-length frames slow the spin as much as one whole frame.
    float keep = std::exp(-damping * dt);
    horizontalPanSpeed *= keep;
    verticalPanSpeed *= keep;
  }
  Apply();
}

}  // namespace kestrova
