/*
 * Maps a tween's progress, 0 to 1, to an eased value. Evaluate picks the curve; most families are
 * written as an "in" curve, with the "out" form as 1 - in(1 - t) and the "in-out" form built by
 * InOut. Bounce and elastic start from their "out" curve instead.
 */
#include "platform/tween/ease.h"

#include <cmath>
#include <numbers>

namespace kestrova {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas that meet at 1. As n is d squared, the first reaches 1 at t = 1/d; the second
// starts there at 0.25 + 0.75 = 1. In each later branch the comma shifts t before it is squared.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) return t -= 1.5f / d, n * t * t + 0.75f;
  if (t < 2.5f / d) return t -= 2.25f / d, n * t * t + 0.9375f;
  return t -= 2.625f / d, n * t * t + 0.984375f;
}

float OutElastic(float t, float amplitude, float period) {
  // Returns exact ends, since the decaying wave would still leave a small offset at 1.
  if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
  if (period == 0) period = 0.3f;
  float s;
  // asin needs 1 / amplitude to be at most 1, so smaller amplitudes are raised to 1. Either way
  // the shift `s` makes the wave term -1 at t = 0, so the curve starts at 0.
  if (amplitude < 1) {
    amplitude = 1;
    s = period / 4;
  } else {
    s = period / (2 * kPi) * std::asin(1 / amplitude);
  }
  return amplitude * std::pow(2.0f, -10 * t) * std::sin((t - s) * (2 * kPi) / period) + 1;
}

float InElastic(float t, float amplitude, float period) { return 1 - OutElastic(1 - t, amplitude, period); }

// The in-out curve of an "in" curve: the first half in, the second half its mirror.
template <class F>
float InOut(float t, F in) {
  // With a square curve, 0.25 gives 0.5 * 0.5 * 0.5 = 0.125 and 0.75 gives 1 - 0.125 = 0.875.
  return t < 0.5f ? in(t * 2) * 0.5f : 1 - in((1 - t) * 2) * 0.5f;
}

float Power(float t, int n) {
  float r = 1;
  for (int i = 0; i < n; ++i) r *= t;
  return r;
}
}  // namespace

// `overshoot` serves two families: the pull-back of the Back curves and the amplitude of the
// Elastic ones. `period` matters only to Elastic.
float Evaluate(Ease ease, float t, float overshoot, float period) {
  auto inPow = [](int n) { return [n](float x) { return Power(x, n); }; };
  auto outPow = [](float x, int n) { return 1 - Power(1 - x, n); };
  // The power alone would give about 0.001 at 0, so the start is pinned to 0.
  auto inExpo = [](float x) { return x <= 0 ? 0.0f : std::pow(2.0f, 10 * (x - 1)); };
  // The floor of 0 keeps the square root from yielding NaN when x lies slightly above 1.
  auto inCirc = [](float x) { return 1 - std::sqrt(std::max(0.0f, 1 - x * x)); };
  // Dips below 0 before rising: with overshoot 1, x = 0.25 gives 0.0625 * (0.5 - 1) = -0.03125. It
  // still ends at 1.
  auto inBack = [overshoot](float x) { return x * x * ((overshoot + 1) * x - overshoot); };
  auto inBounce = [](float x) { return 1 - OutBounce(1 - x); };
  auto inElastic = [overshoot, period](float x) { return InElastic(x, overshoot, period); };
  switch (ease) {
    case Ease::Linear:
    case Ease::Custom: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::InQuad: return inPow(2)(t);
    case Ease::OutQuad: return outPow(t, 2);
    case Ease::InOutQuad: return InOut(t, inPow(2));
    case Ease::InCubic: return inPow(3)(t);
    case Ease::OutCubic: return outPow(t, 3);
    case Ease::InOutCubic: return InOut(t, inPow(3));
    case Ease::InQuart: return inPow(4)(t);
    case Ease::OutQuart: return outPow(t, 4);
    case Ease::InOutQuart: return InOut(t, inPow(4));
    case Ease::InQuint: return inPow(5)(t);
    case Ease::OutQuint: return outPow(t, 5);
    case Ease::InOutQuint: return InOut(t, inPow(5));
    case Ease::InExpo: return inExpo(t);
    case Ease::OutExpo: return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo: return InOut(t, inExpo);
    case Ease::InCirc: return inCirc(t);
    case Ease::OutCirc: return 1 - inCirc(1 - t);
    case Ease::InOutCirc: return InOut(t, inCirc);
    case Ease::InElastic: return inElastic(t);
    case Ease::OutElastic: return OutElastic(t, overshoot, period);
    case Ease::InOutElastic: return InOut(t, inElastic);
    case Ease::InBack: return inBack(t);
    case Ease::OutBack: return 1 - inBack(1 - t);
    case Ease::InOutBack: return InOut(t, inBack);
    case Ease::InBounce: return inBounce(t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return InOut(t, inBounce);
  }
  return t;
}

}  // namespace kestrova
