/*
 * Holds the building blocks of the clips: buffers of samples are created by Silence or Tone,
 * summed by MixAt, and then shaped in place. Sums are not clipped on the way, so a mix may pass 1
 * until Normalize scales it.
 */
#include "tools/audiogen/synth.h"

#include <algorithm>
#include <cmath>

namespace kestrova::audiogen {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

double Sine(double turns) {
  // Reduce to [-0.5, 0.5) turns, then an odd Taylor series to x^15: exact enough for 16 bits
  // and built only from IEEE additions and multiplications.
  double t = turns - std::floor(turns + 0.5);
  double x = 2 * kPi * t;
  double x2 = x * x, term = x, sum = x;
  // Each turn adds the next odd power. At half a turn, the worst case, the first term left out is
  // about 8e-7, far below a 16-bit step.
  for (int n = 1; n <= 7; ++n) {
    term *= -x2 / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

double Noise::Next() {
  // These shifts never turn a non-zero state into zero, and the constructor replaces a zero seed,
  // so the noise cannot get stuck.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return (state_ / 4294967295.0) * 2 - 1;
}

Samples Silence(double seconds) { return Samples(static_cast<std::size_t>(seconds * kSampleRate), 0.0); }

Samples Tone(double seconds, double from, double to, double attack, double decay, double level) {
  Samples s = Silence(seconds);
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kSampleRate;
    double f = from + (to - from) * (t / seconds);
    // The phase is summed step by step because f changes: Sine(f * t) would glide twice as far,
    // ending at 1760 Hz for 880 to 1320.
    phase += f / kSampleRate;
    double envelope = (attack > 0 && t < attack ? t / attack : 1.0) * (decay > 0 ? std::exp(-t / decay) : 1.0);
    s[i] = level * envelope * Sine(phase);
  }
  return s;
}

void MixAt(Samples& into, const Samples& add, double at) {
  std::size_t offset = static_cast<std::size_t>(at * kSampleRate);
  if (into.size() < offset + add.size()) into.resize(offset + add.size(), 0.0);
  for (std::size_t i = 0; i < add.size(); ++i) into[offset + i] += add[i];
}

void FadeEnds(Samples& s, double seconds) {
  // Half the buffer at most, so the two ramps never overlap in a short clip.
  std::size_t n = std::min(s.size() / 2, static_cast<std::size_t>(seconds * kSampleRate));
  for (std::size_t i = 0; i < n; ++i) {
    double g = double(i) / n;
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
}

void Normalize(Samples& s, double peak) {
  double max = 0;
  for (double v : s) max = std::max(max, std::fabs(v));
  if (max <= 0) return;
  for (double& v : s) v *= peak / max;
}

namespace {
// Runs a one-pole low pass round the loop twice; keeps the low part or what is above it.
void OnePoleLoop(Samples& s, double cutoffHz, bool keepLow) {
  const double a = 1.0 - std::exp(-2 * kPi * cutoffHz / kSampleRate);
  double low = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (double& v : s) {
      // The first pass only settles the state and must leave the samples alone, since the second
      // reads them again.
      low += a * (v - low);
      if (pass == 1) v = keepLow ? low : v - low;
    }
}
}  // namespace

void LowPassLoop(Samples& s, double cutoffHz) { OnePoleLoop(s, cutoffHz, true); }
void HighPassLoop(Samples& s, double cutoffHz) { OnePoleLoop(s, cutoffHz, false); }

}  // namespace kestrova::audiogen
