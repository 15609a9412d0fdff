/*
 * Converts between decibels and linear gain: -20 dB is 0.1, and NaN counts as silence both ways.
 */
#include "platform/audio/decibels.h"

#include <cmath>

namespace kestrova {

float Decibels::ToLinear(float dB) {
  if (!(dB > kSilence)) return 0.0f;  // also NaN
  return std::pow(10.0f, dB / 20.0f);
}

float Decibels::FromLinear(float gain) {
  if (!(gain > 0.0f)) return kSilence;
  return std::fmax(kSilence, 20.0f * std::log10(gain));
}

}  // namespace kestrova
