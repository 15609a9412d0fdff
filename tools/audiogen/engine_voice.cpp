/*
 * Synthesizes two sounds for an engine voice: its start, and an idle loop that repeats without a
 * seam. The start is one pass over time, in which a starter motor hands over to a tone at the
 * firing rate. The loop takes its combustions from FiringPattern, adds them up into exhaust,
 * turbulence and intake layers, filters these, brings them to equal loudness and mixes them by the
 * voice's character. Noise is seeded from the character and drawn in a fixed order, so reordering
 * the draws changes the sound.
 */
#include "tools/audiogen/engine_voice.h"

#include <algorithm>
#include <cmath>

namespace kestrova::audiogen {

namespace {

// Silent or empty input is left as it is, which avoids a division by zero.
void ScaleToRms(Samples& s, double rms) {
  double sum = 0;
  for (double v : s) sum += v * v;
  if (sum <= 0) return;
  const double gain = rms / std::sqrt(sum / double(s.size()));
  for (double& v : s) v *= gain;
}

}  // namespace

std::vector<Firing> FiringPattern(const EngineLine& engine, bool crossPlane) {
  static constexpr int kCrossPlaneBanks[8] = {0, 1, 1, 0, 1, 0, 0, 1};
  const bool vee = engine.layout == CylinderLayout::Vee;
  std::vector<Firing> firings;
  for (int k = 0; k < engine.cylinders; ++k) {
    const int bank = !vee ? 0 : crossPlane && engine.cylinders == 8 ? kCrossPlaneBanks[k] : k % 2;
    firings.push_back({double(k) / engine.cylinders, bank});
  }
  return firings;
}

Samples EngineStart(const EngineVoice& v) {
  constexpr double kLength = 2.6, kCatch = 0.75;
  const EngineCharacter& c = v.character;
  Noise noise(c.seed);
  Samples s = Silence(kLength);
  double phase = 0, starter = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kSampleRate;
    double value = 0;
    if (t < kCatch + 0.05) {
      // The starter motor whines and the compression strokes make it chug.
      starter += (170 + 25 * std::fmin(t / kCatch, 1.0)) / kSampleRate;
      // The phase is 6t + 3t², so the chug quickens from 6 to 10.5 beats a second by the catch at
      // 0.75 s.
      double chug = 0.55 + 0.45 * Sine(t * (6 + 3 * t));
      value +=
          0.35 * chug * (Sine(starter) + 0.3 * Sine(starter * 3)) * (t < kCatch ? 1.0 : (kCatch + 0.05 - t) / 0.05);
    }
    if (t >= kCatch) {
      double since = t - kCatch;
      double blip = since < 0.25 ? since / 0.25 : std::exp(-(since - 0.25) / 0.35);
      // The blip peaks at 1 after 0.25 s: a start idle of 850 rpm flares to 2210, which for a four
      // is about 74 firings a second.
      double rpm = c.startIdleRpm * (1 + 1.6 * blip);
      double firing = rpm / 60.0 * v.engine.cylinders / 2.0;
      // The phase is summed step by step because the rate keeps changing; rate times t would make
      // it jump.
      phase += firing / kSampleRate;
      double pulse = std::pow(0.5 + 0.5 * Sine(phase), 4);
      double tone = Sine(phase) + 0.5 * Sine(phase * 2) + 0.25 * Sine(phase * 3) + 0.12 * Sine(phase * 0.5);
      double rise = since < 0.04 ? since / 0.04 : 1.0;
      value += rise * (0.45 * tone * (1 - c.rasp) + 0.9 * c.rasp * pulse * noise.Next() + 0.3 * pulse);
    }
    s[i] = value;
  }
  // The tail fades out: the garage plays the start, not a running engine.
  std::size_t fade = static_cast<std::size_t>(0.5 * kSampleRate);
  for (std::size_t i = 0; i < fade; ++i) s[s.size() - fade + i] *= 1.0 - double(i) / fade;
  Normalize(s, 0.85);
  FadeEnds(s, 0.005);
  return s;
}

Samples EngineLoop(const EngineVoice& v) {
  constexpr double kAttack = 0.0008;  // s for a combustion's pressure to rise
  const EngineCharacter& c = v.character;
  const std::vector<Firing> firings = FiringPattern(v.engine, c.crossPlane);
  const int n = static_cast<int>(firings.size());
  const double cycleHz = v.idleRpm / 120.0;  // a four-stroke cycle takes two turns
  // The loop holds whole cycles, about two seconds of them and at least one. At 850 rpm a second
  // has 7.08 cycles, so 14 are taken and last 1.98 s.
  const int cycles = std::max(1, static_cast<int>(std::lround(2.0 * cycleHz)));
  const std::size_t length = static_cast<std::size_t>(std::lround(cycles * kSampleRate / cycleHz));
  const double decay = 0.3 / (cycleHz * n);  // a third of the time between two firings

  // Every combustion of the loop: each cylinder a little apart, each cycle spread by the lumpiness.
  Noise noise(c.seed * 7919u + 1);
  std::vector<double> cylinder(n), strength(static_cast<std::size_t>(cycles * n));
  for (double& k : cylinder) k = 1 + 0.05 * noise.Next();
  for (std::size_t i = 0; i < strength.size(); ++i) strength[i] = cylinder[i % n] * (1 + c.lumpiness * noise.Next());

  Samples exhaust(length), turbulence(length), intake(length);
  Noise hiss(c.seed * 31u + 7);
  for (std::size_t i = 0; i < length; ++i) {
    // Measured against the rounded length, so that the sample after the last falls exactly on the
    // start of the loop.
    const double position = double(i) * cycles / double(length);  // in cycles
    double pressure = 0, gate = 0;
    for (int k = 0; k < n; ++k) {
      const Firing& f = firings[k];
      const double since = position - f.at;
      const double whole = std::floor(since);
      const double dt = (since - whole) / cycleHz;  // s since this cylinder last fired
      // Before a cylinder's first firing whole is -1, and % keeps the sign. Adding cycles turns
      // that into the last cycle, whose tail thus sounds on into the start of the loop.
      const int cycle = ((static_cast<int>(whole) % cycles) + cycles) % cycles;
      // A vee's second bank has its own, slightly longer and quieter pipe.
      const double a = strength[static_cast<std::size_t>(cycle * n + k)] * (f.bank ? 0.9 : 1.0);
      const double env = dt < kAttack ? dt / kAttack : std::exp(-(dt - kAttack) / decay);
      pressure += a * env * (0.55 + 0.45 * Sine(c.pipeHz * (f.bank ? 0.93 : 1.0) * dt));
      gate += a * env;
    }
    exhaust[i] = pressure;
    turbulence[i] = gate * hiss.Next();
    intake[i] = hiss.Next() * (0.5 + 0.5 * std::min(gate, 1.5));
  }
  HighPassLoop(exhaust, 12);
  LowPassLoop(exhaust, 1800);
  HighPassLoop(turbulence, 900);
  LowPassLoop(turbulence, 3000);
  LowPassLoop(intake, 420);
  LowPassLoop(intake, 420);
  HighPassLoop(intake, 90);
  // Scaled after filtering, so the weights in the mix set the balance however much the filters
  // took from each layer.
  for (Samples* layer : {&exhaust, &turbulence, &intake}) ScaleToRms(*layer, 1.0);

  Samples s(length);
  for (std::size_t i = 0; i < length; ++i)
    s[i] = exhaust[i] * (1 - c.rasp) + 0.35 * c.rasp * turbulence[i] + c.intake * intake[i];
  HighPassLoop(s, 20);
  // The ends are not faded as in EngineStart: a fade would dip the level at every repeat.
  Normalize(s, 0.8);
  return s;
}

}  // namespace kestrova::audiogen
