#pragma once
// A clip: named float and Vector3 properties keyed over time, and events at given times.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/animator/animation_curve.h"
#include "platform/math.h"

namespace kestrova {

struct AnimationEvent {
  float time = 0;
  std::string name;                // also announced through Animator::animationEvent
  std::function<void()> callback;  // optional
};

class AnimationClip {
 public:
  std::string name;
  bool loop = false;

  // The clip's length: the set one, or else the last key or event.
  float length() const;
  void SetLength(float seconds) { length_ = seconds; }

  void SetCurve(std::string property, AnimationCurve curve);
  void SetCurve(std::string property, AnimationCurve x, AnimationCurve y, AnimationCurve z);
  void AddEvent(AnimationEvent e);

  struct FloatCurve {
    std::string property;
    AnimationCurve curve;
  };
  struct VectorCurve {
    std::string property;
    AnimationCurve x, y, z;
    Vector3 Evaluate(float t) const { return {x.Evaluate(t), y.Evaluate(t), z.Evaluate(t)}; }
  };
  const std::vector<FloatCurve>& floatCurves() const { return floats_; }
  const std::vector<VectorCurve>& vectorCurves() const { return vectors_; }
  const std::vector<AnimationEvent>& events() const { return events_; }

 private:
  std::vector<FloatCurve> floats_;
  std::vector<VectorCurve> vectors_;
  std::vector<AnimationEvent> events_;
  float length_ = -1;
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

}  // namespace kestrova
