#pragma once
// The engine voice of every car in the records, in garage order.

#include <string>
#include <vector>

#include "tools/audiogen/engine_voice.h"

namespace kestrova::audiogen {

struct CarEngines {
  std::vector<EngineVoice> voices;
  EngineVoice shared;  // engine_loop.wav, for cars without a loop of their own: a plain four
  std::string error;   // a record that did not load or an engine line that could not be read
};

// Reads the records and the cars' tunings from the source data folder.
CarEngines LoadCarEngines();

}  // namespace kestrova::audiogen
