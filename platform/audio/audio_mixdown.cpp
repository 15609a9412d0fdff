/*
 * Renders the current set of voices into blocks of interleaved float samples. Publish replaces the
 * whole snapshot and Mix reads it, with one mutex guarding both the snapshot and its clock, so a
 * block is mixed from a single consistent set. Mix leaves the voices unchanged; it is
 * secondsSincePublish_ that carries playback from one block to the next until a new snapshot
 * restarts it.
 */
#include "platform/audio/audio_backend.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

void AudioMixdown::Publish(AudioSnapshot snapshot) {
  std::lock_guard lock(mutex_);
  snapshot_ = std::move(snapshot);
  secondsSincePublish_ = 0.0;
}

std::size_t AudioMixdown::voiceCount() const {
  std::lock_guard lock(mutex_);
  return snapshot_.voices.size();
}

void AudioMixdown::Mix(float* out, int frames, int channels, int sampleRate) {
  if (frames <= 0 || channels <= 0) return;
  std::fill(out, out + static_cast<std::size_t>(frames) * channels, 0.0f);
  if (sampleRate <= 0) return;
  std::lock_guard lock(mutex_);
  for (const auto& voice : snapshot_.voices) {
    const AudioClip* clip = voice.clip.get();
    if (!clip || clip->samples() == 0 || !(voice.pitch > 0.0f) || voice.gain <= 0.0f) continue;
    const double clipFrames = clip->samples();
    const double step = static_cast<double>(voice.pitch) * clip->frequency() / sampleRate;
    // Positions are in seconds and become clip frames here: position 2.0 at pitch 1, with 0.01 s
    // already mixed, resumes a 48000 Hz clip at frame 96480.
    double at = (voice.position + secondsSincePublish_ * voice.pitch) * clip->frequency();
    const float pan = std::clamp(voice.pan, -1.0f, 1.0f);
    // Panning only lowers the far side: 0.5 gives left 0.5 and right 1.0 times the gain, and
    // centre leaves both full.
    const float left = voice.gain * std::min(1.0f, 1.0f - pan);
    const float right = voice.gain * std::min(1.0f, 1.0f + pan);
    for (int i = 0; i < frames; ++i, at += step) {
      if (at >= clipFrames) {
        if (!voice.loop) break;
        at = std::fmod(at, clipFrames);
      }
      // Linear interpolation between neighbouring frames (the next one wraps when looping).
      int frame = static_cast<int>(at);
      float t = static_cast<float>(at - frame);
      int next = frame + 1 < clip->samples() ? frame + 1 : (voice.loop ? 0 : frame);
      float l = clip->Sample(frame, 0) * (1 - t) + clip->Sample(next, 0) * t;
      float r = clip->channels() > 1 ? clip->Sample(frame, 1) * (1 - t) + clip->Sample(next, 1) * t : l;
      float* o = out + static_cast<std::size_t>(i) * channels;
      if (channels == 1) {
        o[0] += 0.5f * (l * left + r * right);
      } else {
        // Channels beyond the second keep the zeros written by the fill.
        o[0] += l * left;
        o[1] += r * right;
      }
    }
  }
  for (std::size_t i = 0; i < static_cast<std::size_t>(frames) * channels; ++i)
    out[i] = std::clamp(out[i], -1.0f, 1.0f);
  secondsSincePublish_ += static_cast<double>(frames) / sampleRate;
}

}  // namespace kestrova
