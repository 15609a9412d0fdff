/*
 * Builds each clip as plain samples: tones, seeded noise and envelopes are mixed into one buffer,
 * which is then scaled or faded as it needs. AllSounds pairs every buffer with its file name, and
 * the caller encodes and writes them in that order. The noise seeds are fixed numbers, so a
 * repeated run draws the same noise.
 */
#include "tools/audiogen/sounds.h"

#include <cmath>

namespace kestrova::audiogen {

namespace {

// The second tone runs an octave above and dies sooner, which gives a bright start. After 0.09 s
// the main tone still has about 3% of its level (exp(-3.6)), so the end must be faded.
Samples Click(double from, double to) {
  Samples s = Tone(0.09, from, to, 0.002, 0.025, 0.8);
  MixAt(s, Tone(0.09, from * 2, to * 2, 0.002, 0.015, 0.25), 0);
  FadeEnds(s, 0.004);
  return s;
}

Samples Slide() {
  Noise noise(7);
  Samples s = Silence(0.28);
  double low = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kSampleRate;
    double cutoff = 0.05 + 0.25 * (t / 0.28);  // a brightening swoosh
    low += cutoff * (noise.Next() - low);
    // The half sine starts and ends at zero, so this clip needs no FadeEnds.
    s[i] = low * std::sin(3.14159265358979 * t / 0.28);
  }
  Normalize(s, 0.7);
  return s;
}

Samples Shutter() {
  Noise noise(11);
  Samples s = Silence(0.18);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kSampleRate;
    // Two bursts, the second 70 ms after the first and at 0.6 of its level; by then the first has
    // sunk to about 0.3%.
    double env = std::exp(-t / 0.012) + 0.6 * (t > 0.07 ? std::exp(-(t - 0.07) / 0.015) : 0);
    s[i] = noise.Next() * env;
  }
  MixAt(s, Tone(0.05, 2400, 1800, 0.001, 0.01, 0.3), 0);
  Normalize(s, 0.8);
  return s;
}

// Tyres sliding: a squeal wavering around 900 Hz over hiss. Loops: the waver completes whole turns.
Samples TyreSkid() {
  // The length has to hold whole turns of everything periodic: 5 and 13 wavers, 900 turns of the
  // squeal and 1809 of its 2.01 overtone. Another length or ratio can break the seam.
  constexpr double kLength = 1.0;
  Noise noise(31);
  Samples s = Silence(kLength);
  double phase = 0, low = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kSampleRate;
    phase += (900 + 60 * Sine(t * 5) + 25 * Sine(t * 13)) / kSampleRate;
    low += 0.3 * (noise.Next() - low);
    s[i] = 0.6 * Sine(phase) + 0.3 * Sine(phase * 2.01) + 0.35 * low;
  }
  Normalize(s, 0.7);
  return s;
}

// A hit: a low thud, a crunch of noise and a short metallic ring.
Samples Crash() {
  Noise noise(43);
  Samples s = Silence(0.8);
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kSampleRate;
    s[i] = noise.Next() * (std::exp(-t / 0.05) + 0.3 * std::exp(-t / 0.25));
  }
  MixAt(s, Tone(0.4, 110, 45, 0.002, 0.12, 1.0), 0);
  MixAt(s, Tone(0.6, 1650, 1580, 0.001, 0.18, 0.25), 0.01);
  Normalize(s, 0.9);
  FadeEnds(s, 0.01);
  return s;
}

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Eight seconds that loop without a seam: every note dies away inside its bar.
Samples MusicLoop() {
  constexpr double kBar = 2.0;
  const int chords[4][3] = {{0, 3, 7}, {-4, 0, 3}, {-9, -5, -2}, {-2, 2, 5}};  // Am F C G around A4
  const int bass[4] = {-24, -28, -33, -26};
  Samples s = Silence(4 * kBar);
  for (int bar = 0; bar < 4; ++bar) {
    double at = bar * kBar;
    MixAt(s, Tone(kBar * 0.95, Note(bass[bar]), Note(bass[bar]), 0.01, 0.6, 0.45), at);
    MixAt(s, Tone(kBar * 0.45, Note(bass[bar]), Note(bass[bar]), 0.01, 0.3, 0.3), at + kBar / 2);
    for (int step = 0; step < 8; ++step) {
      // Steps 3 to 5 repeat the chord an octave up, so the first bar plays 0, 3, 7, 12, 15, 19, 0,
      // 3.
      int pitch = chords[bar][step % 3] + (step >= 3 && step < 6 ? 12 : 0);
      MixAt(s, Tone(0.24, Note(pitch), Note(pitch), 0.005, 0.09, 0.22), at + step * kBar / 8);
    }
  }
  // The last note ends at 7.99 s; the resize pins the loop to 176400 samples even if a longer note
  // makes MixAt grow the buffer.
  s.resize(static_cast<std::size_t>(4 * kBar * kSampleRate));
  Normalize(s, 0.6);
  return s;
}

}  // namespace

std::vector<Sound> AllSounds(const CarEngines& engines) {
  std::vector<Sound> sounds;
  sounds.push_back({"ui_valid.wav", Click(880, 1320)});
  sounds.push_back({"ui_back.wav", Click(990, 620)});
  sounds.push_back({"ui_slide.wav", Slide()});
  sounds.push_back({"ui_flash.wav", Shutter()});
  // A decay of 0 holds the level to the end, so only the fade closes the beep.
  Samples beep = Tone(0.22, 880, 880, 0.004, 0.0, 0.7);
  FadeEnds(beep, 0.01);
  sounds.push_back({"countdown_beep.wav", beep});
  Samples go = Tone(0.65, 1320, 1320, 0.004, 0.35, 0.75);
  MixAt(go, Tone(0.65, 660, 660, 0.004, 0.35, 0.3), 0);
  FadeEnds(go, 0.01);
  sounds.push_back({"countdown_go.wav", go});
  for (const EngineVoice& v : engines.voices) {
    sounds.push_back({"engine_start_" + v.code + ".wav", EngineStart(v)});
    sounds.push_back({"engine_loop_" + v.code + ".wav", EngineLoop(v)});
  }
  sounds.push_back({"engine_loop.wav", EngineLoop(engines.shared)});
  sounds.push_back({"tyre_skid.wav", TyreSkid()});
  sounds.push_back({"crash.wav", Crash()});
  sounds.push_back({"music_garage_loop.wav", MusicLoop()});
  return sounds;
}

}  // namespace kestrova::audiogen
