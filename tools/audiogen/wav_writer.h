#pragma once
// 16-bit PCM mono WAV files.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/audiogen/synth.h"

namespace kestrova::audiogen {

std::vector<std::uint8_t> EncodeWav(const Samples& samples);
// Writes through a temporary file and a rename; false (with `error`) when it could not.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace kestrova::audiogen
