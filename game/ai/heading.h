#pragma once
// Small heading measures shared by the drivers and the driving controls. Everything is taken
// flat (y dropped): drivers steer on the road's plane.

#include <cmath>

#include "platform/math.h"

namespace kestrova::heading {

inline Vector3 Horizontal(Vector3 v) { return {v.x, 0.0f, v.z}; }
inline Vector3 HorizontalDirection(Vector3 v) { return Horizontal(v).normalized(); }

// The sine of the flat heading error from the car's forward axis to `toTarget`, negative when
// the target lies to the left.
inline float SignedHeadingSine(Vector3 forward, Vector3 toTarget) {
  Vector3 c = Vector3::Cross(HorizontalDirection(forward), HorizontalDirection(toTarget));
  float s = c.magnitude();
  return c.y < 0.0f ? -s : s;
}

// The drivers' steering law: 7.5 × the sine of the heading error, so about 7.7° is full lock.
inline constexpr float kSteerGain = 7.5f;
inline float SteerTowards(Vector3 forward, Vector3 toTarget) {
  return Mathf::Clamp(kSteerGain * SignedHeadingSine(forward, toTarget), -1.0f, 1.0f);
}

// p lies in front of the plane through `point` with the flat normal `normal`.
inline bool InFront(Vector3 normal, Vector3 point, Vector3 p) { return Vector3::Dot(normal, p - point) > 0.0f; }

// Any of the values is NaN or infinite.
inline bool NonFinite(float v) { return !std::isfinite(v); }
inline bool NonFinite(Vector3 v) { return NonFinite(v.x) || NonFinite(v.y) || NonFinite(v.z); }

}  // namespace kestrova::heading
