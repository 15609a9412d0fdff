#pragma once
// A curve of keyframes (time, value, tangents) evaluated by cubic Hermite interpolation.

#include <vector>

namespace kestrova {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key
  float outTangent = 0;  // slope leaving it
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  static AnimationCurve Constant(float t0, float t1, float value);
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  // Adds a key in time order; its tangents are made smooth from its neighbours.
  void AddKey(float time, float value);
  void AddKey(Keyframe key);
  // Before the first key the first value holds, after the last the last value.
  float Evaluate(float time) const;

  const std::vector<Keyframe>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }
  float duration() const { return keys_.empty() ? 0 : keys_.back().time; }

 private:
  void SmoothTangents(int index);
  std::vector<Keyframe> keys_;
};

}  // namespace kestrova
