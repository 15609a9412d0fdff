#pragma once
// A sound clip: samples as 32-bit floats, interleaved by channel, loaded from a WAV file
// (16-bit PCM or 32-bit float, mono or stereo).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

struct AudioClipLoad {
  AudioClipPtr clip;  // null on failure
  std::string error;  // says what is wrong with the file
  explicit operator bool() const { return clip != nullptr; }
};

class AudioClip {
 public:
  AudioClip(std::string name, int channels, int frequency, std::vector<float> interleaved);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }  // samples per second per channel
  int samples() const { return frames_; }       // frames (one sample per channel each)
  float length() const;                         // seconds
  const std::vector<float>& data() const { return data_; }
  // Sample of one channel at a frame; 0 outside the clip.
  float Sample(int frame, int channel) const;

  // Parses WAV bytes; `name` is kept as the clip's name.
  static AudioClipLoad FromWav(const std::vector<std::uint8_t>& bytes, const std::string& name);
  // Loads a packaged clip by resource path ("audio/valid.wav"); logs the failure.
  static AudioClipLoad Load(const std::string& resourcePath);

 private:
  std::string name_;
  int channels_;
  int frequency_;
  int frames_;
  std::vector<float> data_;
};

}  // namespace kestrova
