#pragma once
// The line between the frame and a sound device. Each frame the AudioSystem publishes what
// plays (a snapshot of voices with their gains); an output backend's audio thread calls
// AudioMixdown::Mix to get interleaved float frames. Mix is thread-safe.

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace kestrova {

struct AudioVoice {
  AudioClipPtr clip;
  double position = 0.0;  // seconds into the clip at the snapshot
  float pitch = 1.0f;
  float gain = 1.0f;  // volume × mixer group × listener volume × distance
  float pan = 0.0f;   // -1 left .. +1 right
  bool loop = false;
};

struct AudioSnapshot {
  std::vector<AudioVoice> voices;
};

class AudioMixdown {
 public:
  // Main thread, once per frame.
  void Publish(AudioSnapshot snapshot);
  // Audio thread: mixes `frames` frames of `channels` (1 or 2) at `sampleRate` into `out`
  // (overwritten), continuing each voice from its snapshot position. Clipped to -1..1.
  void Mix(float* out, int frames, int channels, int sampleRate);
  // Voices in the latest snapshot (tests).
  std::size_t voiceCount() const;

 private:
  mutable std::mutex mutex_;
  AudioSnapshot snapshot_;
  double secondsSincePublish_ = 0.0;
};

// A sound output device. The desktop front end implements it on its audio API and pulls
// frames from the mixdown on its own thread.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual bool Open(AudioMixdown& mixdown) = 0;
  virtual void Close() = 0;
};

}  // namespace kestrova
