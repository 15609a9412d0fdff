#pragma once
// Deterministic synthesis helpers: the same samples on every machine, so the generated
// files are the same byte for byte (own sine and noise instead of the C library's).

#include <cstdint>
#include <vector>

namespace kestrova::audiogen {

constexpr int kSampleRate = 22050;

using Samples = std::vector<double>;  // mono, -1..1

double Sine(double turns);  // sin(2π·turns)

// xorshift32: the one noise source.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
  double Next();  // -1..1

 private:
  std::uint32_t state_;
};

Samples Silence(double seconds);
// A tone gliding from `from` to `to` Hz with a linear attack and an exponential decay.
Samples Tone(double seconds, double from, double to, double attack, double decay, double level);
// Mixes `add` into `into` from `at` seconds on, growing `into` when needed.
void MixAt(Samples& into, const Samples& add, double at);
// Fades the ends to avoid clicks.
void FadeEnds(Samples& s, double seconds);
// Scales so that the loudest sample reaches `peak`.
void Normalize(Samples& s, double peak);
// One-pole filters for a loop: the filter runs over the samples twice and keeps the second
// pass, so that its state flows from the last sample into the first and the seam stays smooth.
void LowPassLoop(Samples& s, double cutoffHz);
void HighPassLoop(Samples& s, double cutoffHz);

}  // namespace kestrova::audiogen
