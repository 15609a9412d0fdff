#pragma once
// A car's engine as the sound tools hear it: the cylinders from the records' engine line, the
// idle from the car's tuning, and a character of its own (exhaust, intake, crank). From these
// come the engine-start clip and the running loop the car plays, pitched by its revs.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/audiogen/engine_line.h"
#include "tools/audiogen/synth.h"

namespace kestrova::audiogen {

struct EngineCharacter {
  double rasp = 0.25;         // share of turbulent noise in the exhaust pulses
  double intake = 0.25;       // level of the intake roar against the exhaust
  double pipeHz = 220;        // resonance of the exhaust pipe (first bank)
  double lumpiness = 0.08;    // spread of one combustion against the next (a hot cam idles lumpy)
  bool crossPlane = false;    // a vee eight with a cross-plane crank fires each bank unevenly
  double startIdleRpm = 900;  // where the start clip's revs settle
  std::uint32_t seed = 1;
};

struct EngineVoice {
  std::string code;  // lower case car code: the clips are engine_start_<code>.wav, engine_loop_<code>.wav
  EngineLine engine;
  double idleRpm = 900;  // the loop's revs; the car plays it unpitched at its idle
  EngineCharacter character;
};

// One firing of a cycle: when (a fraction of the 720° cycle) and into which exhaust bank.
struct Firing {
  double at;
  int bank;
};
// Evenly spaced firings, banks alternating on a vee; a cross-plane vee eight's banks take
// turns unevenly (left, right, right, left, right, left, left, right).
std::vector<Firing> FiringPattern(const EngineLine& engine, bool crossPlane);

// Starter cranking, the engine catching with a blip of revs, then a settling idle.
Samples EngineStart(const EngineVoice& v);
// About two seconds at idle that loop without a seam: a whole number of cycles, every
// combustion drawn from the loop's own cycles, and filters that run round the seam.
Samples EngineLoop(const EngineVoice& v);

}  // namespace kestrova::audiogen
