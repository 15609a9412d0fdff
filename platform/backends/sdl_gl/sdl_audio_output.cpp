/*
 * Plays a mixdown through SDL. Open starts the audio subsystem, opens a device and unpauses it;
 * from then on SDL's own thread runs Callback, which asks the mixdown for as many frames as the
 * buffer holds. Close undoes whichever of these steps were taken, so Open uses it both to start
 * afresh and to back out of a failure.
 */
#include "platform/backends/sdl_gl/sdl_audio_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/log.h"

namespace kestrova {

namespace {
// The sound library prints its own error lines while it looks for a device; a machine without
// one hears about it once, from our log, instead.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};
}  // namespace

bool SdlAudioOutput::Open(AudioMixdown& mixdown) {
  Close();
  int init = 0;
  {
    QuietStandardError quiet;
    init = SDL_InitSubSystem(SDL_INIT_AUDIO);
  }
  if (init != 0) {
    Log::Warning(std::string("No sound device, sound stays silent: ") + SDL_GetError());
    return false;
  }
  subsystem_ = true;
  mixdown_ = &mixdown;
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudioOutput::Callback;
  want.userdata = this;
  {
    QuietStandardError quiet;
    // Only the frequency may differ from the request, so the callback can count on 32-bit floats
    // and two channels.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  }
  if (!device_) {
    Log::Warning(std::string("No sound device, sound stays silent: ") + SDL_GetError());
    Close();
    return false;
  }
  sampleRate_ = have.freq;
  channels_ = have.channels;  // SDL converts to the device's own layout
  // SDL opens a device paused, so the callback cannot run until here, after the rate and channel
  // count it reads are set.
  SDL_PauseAudioDevice(device_, 0);
  Log::Info("Sound output: " + std::to_string(sampleRate_) + " Hz");
  return true;
}

void SdlAudioOutput::Close() {
  // Closing the device first ends the callbacks, so mixdown_ is cleared only when the audio thread
  // no longer reads it.
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
  mixdown_ = nullptr;
}

void SdlAudioOutput::Callback(void* self, Uint8* stream, int bytes) {
  auto* out = static_cast<SdlAudioOutput*>(self);
  auto* samples = reinterpret_cast<float*>(stream);
  SDL_memset(stream, 0, bytes);
  if (!out->mixdown_) return;
  // 8192 bytes / 4 per float / 2 channels gives 1024 frames.
  int frames = bytes / static_cast<int>(sizeof(float)) / out->channels_;
  out->mixdown_->Mix(samples, frames, out->channels_, out->sampleRate_);
}

}  // namespace kestrova
