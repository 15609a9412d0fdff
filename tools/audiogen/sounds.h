#pragma once
// Every clip the game plays, by file name.

#include <string>
#include <vector>

#include "tools/audiogen/car_engines.h"
#include "tools/audiogen/synth.h"

namespace kestrova::audiogen {

struct Sound {
  std::string file;  // under data/audio/
  Samples samples;
};

std::vector<Sound> AllSounds(const CarEngines& engines);

}  // namespace kestrova::audiogen
