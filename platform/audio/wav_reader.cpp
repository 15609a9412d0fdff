/*
 * Parses a WAV image in memory into interleaved floats. ReadWav first walks the chunks, only
 * noting the format fields and where the data lies, so the two chunks may come in either order; it
 * validates and converts after the walk. A failure returns a WavData that holds only an error
 * text.
 */
#include "platform/audio/wav_reader.h"

#include <cstring>

namespace kestrova {

namespace {

// Assembles the bytes in little-endian order by hand, so neither the host's byte order nor the
// alignment of p matters.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;

WavData Fail(const std::string& error) {
  WavData data;
  data.error = error;
  return data;
}

}  // namespace

WavData ReadWav(const std::vector<std::uint8_t>& bytes) {
  const std::size_t size = bytes.size();
  const std::uint8_t* b = bytes.data();
  if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    return Fail("not a RIFF/WAVE file");

  std::uint16_t format = 0, channels = 0, bits = 0;
  std::uint32_t frequency = 0;
  bool haveFormat = false;
  const std::uint8_t* pcm = nullptr;
  std::size_t pcmBytes = 0;

  std::size_t at = 12;
  while (at + 8 <= size) {
    const std::uint8_t* chunk = b + at;
    std::size_t length = U32(chunk + 4);
    // The loop condition guarantees at + 8 <= size, so this subtraction cannot wrap, while adding
    // a huge length to at could on a 32-bit size_t.
    if (length > size - at - 8)
      return Fail("chunk \"" + std::string(reinterpret_cast<const char*>(chunk), 4) + "\" runs past the end");
    const std::uint8_t* body = chunk + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16) return Fail("format chunk too short");
      format = U16(body);
      channels = U16(body + 2);
      frequency = U32(body + 4);
      bits = U16(body + 14);
      if (format == kExtensible) {
        if (length < 26) return Fail("extensible format chunk too short");
        format = U16(body + 24);  // the sub-format GUID starts with the plain format code
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      pcm = body;
      pcmBytes = length;
    }
    // A 5-byte body is followed by one pad byte, so the next chunk starts 8 + 5 + 1 = 14 bytes on.
    at += 8 + length + (length & 1);  // chunks are padded to an even size
  }

  if (!haveFormat) return Fail("no format chunk");
  if (!pcm) return Fail("no data chunk");
  if (channels != 1 && channels != 2)
    return Fail("only mono and stereo are supported (" + std::to_string(channels) + " channels)");
  if (frequency < 1000 || frequency > 384000)
    return Fail("sample rate " + std::to_string(frequency) + " is out of range");
  bool pcm16 = format == kPcm && bits == 16;
  bool float32 = format == kFloat && bits == 32;
  if (!pcm16 && !float32)
    return Fail("unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits");

  std::size_t bytesPerSample = bits / 8;
  // The checks above rule out a zero divisor. An incomplete last frame is dropped: 1003 bytes of
  // 16-bit stereo give 250 frames.
  std::size_t frames = pcmBytes / (bytesPerSample * channels);
  if (frames == 0) return Fail("no samples");

  WavData data;
  data.channels = channels;
  data.frequency = static_cast<int>(frequency);
  data.samples.resize(frames * channels);
  for (std::size_t i = 0; i < data.samples.size(); ++i) {
    const std::uint8_t* p = pcm + i * bytesPerSample;
    if (pcm16) {
      // Maps -32768 to exactly -1.0 and 32767 to just under 1.0.
      data.samples[i] = static_cast<float>(static_cast<std::int16_t>(U16(p))) / 32768.0f;
    } else {
      std::uint32_t raw = U32(p);
      float value;
      std::memcpy(&value, &raw, sizeof value);
      data.samples[i] = value == value ? value : 0.0f;  // a NaN sample would poison the mix
    }
  }
  return data;
}

}  // namespace kestrova
