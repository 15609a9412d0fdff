/*
 * Each call appends little-endian fields to one growing byte array and returns the builder, so
 * chunks land in the file in the order of the calls. Nothing checks that order or the values,
 * which lets tests describe broken files as easily as good ones.
 */
#pragma once
// Builds WAV files byte by byte for the loader tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kestrova::testing {

class WavBuilder {
 public:
  // The RIFF size is written as 0 and never filled in.
  WavBuilder& Riff() { return Text("RIFF").U32(0).Text("WAVE"); }
  WavBuilder& Format(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    Text("fmt ").U32(16).U16(format).U16(channels).U32(rate);
    // Bytes per second, then bytes per frame: 22050 Hz mono at 16 bits gives 44100 and 2.
    return U32(rate * channels * bits / 8).U16(static_cast<std::uint16_t>(channels * bits / 8)).U16(bits);
  }
  WavBuilder& Extensible(std::uint16_t subFormat, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    Text("fmt ").U32(40).U16(0xFFFE).U16(channels).U32(rate);
    U32(rate * channels * bits / 8).U16(static_cast<std::uint16_t>(channels * bits / 8)).U16(bits);
    // The extension size of 22 covers the valid bits, the channel mask and a 16-byte format id,
    // whose first two bytes are subFormat. With its own two bytes and the 16 before it, that makes
    // the 40 declared above.
    U16(22).U16(bits).U32(0).U16(subFormat);
    for (int i = 0; i < 14; ++i) bytes_.push_back(0);
    return *this;
  }
  // UINT32_MAX stands for "use the real size"; other values are written as given, even when they
  // don't match the body. Odd bodies get a padding byte that the size leaves out: 3 bytes are
  // declared as 3 but take up 4.
  WavBuilder& Chunk(const char* id, const std::vector<std::uint8_t>& body, std::uint32_t declared = UINT32_MAX) {
    Text(id).U32(declared == UINT32_MAX ? static_cast<std::uint32_t>(body.size()) : declared);
    bytes_.insert(bytes_.end(), body.begin(), body.end());
    if (body.size() & 1) bytes_.push_back(0);
    return *this;
  }
  static std::vector<std::uint8_t> Pcm16(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> out;
    for (auto s : samples) {
      out.push_back(static_cast<std::uint8_t>(s & 0xff));
      out.push_back(static_cast<std::uint8_t>((s >> 8) & 0xff));
    }
    return out;
  }
  static std::vector<std::uint8_t> Float32(const std::vector<float>& samples) {
    std::vector<std::uint8_t> out(samples.size() * 4);
    // Copies the floats in the machine's own byte order, which matches the file format on
    // little-endian hosts.
    std::memcpy(out.data(), samples.data(), out.size());
    return out;
  }
  std::vector<std::uint8_t> Build() const { return bytes_; }

 private:
  // Copies exactly four characters, so a shorter id needs padding, as in "fmt " with its trailing
  // space.
  WavBuilder& Text(const char* t) {
    bytes_.insert(bytes_.end(), t, t + 4);
    return *this;
  }
  WavBuilder& U16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
  }
  WavBuilder& U32(std::uint32_t v) {
    return U16(static_cast<std::uint16_t>(v)).U16(static_cast<std::uint16_t>(v >> 16));
  }
  std::vector<std::uint8_t> bytes_;
};

}  // namespace kestrova::testing
