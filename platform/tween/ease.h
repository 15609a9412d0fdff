#pragma once
// The standard easing curves: t in 0..1 maps to progress (which may overshoot for Back and
// Elastic).

#include <functional>

namespace kestrova {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
  Custom,  // a function given with SetEase
};

using EaseFunction = std::function<float(float)>;

// `overshoot` is the Back overshoot or the Elastic amplitude; `period` the Elastic period
// (0: the curve's usual one).
float Evaluate(Ease ease, float t, float overshoot = 1.70158f, float period = 0);

}  // namespace kestrova
