/*
 * Keeps keyframes sorted by time and interpolates between the two around the asked time. The
 * binary searches in AddKey and Evaluate rely on that order.
 */
#include "platform/animator/animation_curve.h"

#include <algorithm>

namespace kestrova {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // Stable, so keys of equal time keep their given order; inside the curve, Evaluate at that time
  // returns the last one's value.
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // With both tangents equal to the slope, the cubic becomes a straight line. Equal times get
  // slope 0 instead of a division by zero.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  // Flat tangents at both ends: a quarter of the way in time gives about 0.156 of the change in
  // value.
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

void AnimationCurve::AddKey(Keyframe key) {
  auto at =
      std::upper_bound(keys_.begin(), keys_.end(), key.time, [](float t, const Keyframe& k) { return t < k.time; });
  keys_.insert(at, key);
}

void AnimationCurve::AddKey(float time, float value) {
  auto at = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  int index = static_cast<int>(at - keys_.begin());
  keys_.insert(at, {time, value, 0, 0});
  // The neighbours' slopes depend on the new key, so their tangents are recomputed too, replacing
  // any given by hand.
  for (int i = std::max(0, index - 1); i <= std::min(int(keys_.size()) - 1, index + 1); ++i) SmoothTangents(i);
}

void AnimationCurve::SmoothTangents(int i) {
  // Catmull-Rom style: the slope through the neighbours; flat at the ends.
  int n = static_cast<int>(keys_.size());
  if (n < 2) return;
  const Keyframe& prev = keys_[std::max(0, i - 1)];
  const Keyframe& next = keys_[std::min(n - 1, i + 1)];
  float dt = next.time - prev.time;
  // For keys (0, 0), (1, 3), (2, 4) the middle slope is (4 - 0) / 2 = 2.
  float slope = (i == 0 || i == n - 1 || dt <= 0) ? 0 : (next.value - prev.value) / dt;
  keys_[i].inTangent = keys_[i].outTangent = slope;
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The two checks above leave a time strictly inside the curve, so both hi and hi - 1 exist.
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *hi;
  const Keyframe& a = *(hi - 1);
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  float t = (time - a.time) / dt;
  float t2 = t * t, t3 = t2 * t;
  float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
  // Tangents are slopes over time while t runs from 0 to 1, hence the factor dt.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace kestrova
