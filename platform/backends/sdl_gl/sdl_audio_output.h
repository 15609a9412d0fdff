#pragma once
// Sound through SDL's default output device: its audio thread pulls float stereo frames from
// the audio model's mixdown. No device (none present, or a headless run) leaves the sound
// headless, with a note in the log.

#include <SDL2/SDL.h>

#include "platform/audio.h"

namespace kestrova {

class SdlAudioOutput : public AudioBackend {
 public:
  ~SdlAudioOutput() override { Close(); }
  bool Open(AudioMixdown& mixdown) override;
  void Close() override;
  int sampleRate() const { return sampleRate_; }

 private:
  static void Callback(void* self, Uint8* stream, int bytes);
  AudioMixdown* mixdown_ = nullptr;
  SDL_AudioDeviceID device_ = 0;
  int sampleRate_ = 0, channels_ = 0;
  bool subsystem_ = false;
};

}  // namespace kestrova
