/*
 * Builds a clip from WAV bytes or a resource path and reads samples from its interleaved data.
 * Load fetches the bytes and passes them to FromWav; a failure in either gives a null clip with an
 * error, which Load also logs.
 */
#include "platform/audio/audio_clip.h"

#include <filesystem>

#include "platform/audio/wav_reader.h"
#include "platform/device/resources.h"
#include "platform/log.h"

namespace kestrova {

// Counts below 1 are raised to 1 so the divisions for frames_ and length() have a nonzero divisor.
// Samples short of a full frame are not counted: 7 stereo samples give 3 frames.
AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> interleaved)
    : name_(std::move(name)),
      channels_(channels < 1 ? 1 : channels),
      frequency_(frequency < 1 ? 1 : frequency),
      frames_(static_cast<int>(interleaved.size() / static_cast<std::size_t>(channels_))),
      data_(std::move(interleaved)) {}

float AudioClip::length() const { return static_cast<float>(frames_) / static_cast<float>(frequency_); }

float AudioClip::Sample(int frame, int channel) const {
  if (frame < 0 || frame >= frames_ || channel < 0 || channel >= channels_) return 0.0f;
  return data_[static_cast<std::size_t>(frame) * channels_ + channel];
}

AudioClipLoad AudioClip::FromWav(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  WavData wav = ReadWav(bytes);
  if (!wav.error.empty()) return AudioClipLoad{nullptr, wav.error};
  return AudioClipLoad{std::make_shared<AudioClip>(name, wav.channels, wav.frequency, std::move(wav.samples)), ""};
}

AudioClipLoad AudioClip::Load(const std::string& resourcePath) {
  auto file = Resources::LoadBytes(resourcePath);
  AudioClipLoad load = file ? FromWav(file.bytes, std::filesystem::path(resourcePath).stem().string())
                            : AudioClipLoad{nullptr, file.error};
  if (!load) Log::Error("Cannot load the sound " + resourcePath + ": " + load.error);
  return load;
}

}  // namespace kestrova
