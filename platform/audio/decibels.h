#pragma once
// Levels: a mixer level in decibels turns into a linear gain as 10^(dB/20); -80 dB and below
// is silence.

namespace kestrova {

struct Decibels {
  static constexpr float kSilence = -80.0f;
  static float ToLinear(float dB);
  static float FromLinear(float gain);  // 0 gives kSilence
};

}  // namespace kestrova
