#pragma once
// The WAV container: RIFF/WAVE with a "fmt " chunk (PCM 16-bit, IEEE float 32-bit, or the
// extensible form of either) and a "data" chunk. Every size is checked against the bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace kestrova {

struct WavData {
  int channels = 0;
  int frequency = 0;
  std::vector<float> samples;  // interleaved
  std::string error;           // empty when the file was read
};

WavData ReadWav(const std::vector<std::uint8_t>& bytes);

}  // namespace kestrova
