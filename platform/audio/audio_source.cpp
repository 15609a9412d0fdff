/*
 * Tracks what each source is playing and where it stands, without producing any sound itself.
 * Enabling puts a source in a shared list and disabling or destroying takes it out, so the list
 * holds no pointer to a dead source. Play and PlayOneShot set up state that Advance then moves
 * forward, and one pause flag holds the main clip and the one-shots together.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace kestrova {

namespace {
std::vector<AudioSource*>& EnabledSources() {
  static std::vector<AudioSource*> sources;
  return sources;
}
}  // namespace

const std::vector<AudioSource*>& AudioSource::Enabled() { return EnabledSources(); }

void AudioSource::OnEnable() {
  EnabledSources().push_back(this);
  // Must be set before Play, which refuses an unregistered source.
  registered_ = true;
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
  std::erase(EnabledSources(), this);
  registered_ = false;
}

void AudioSource::OnDestroy() {
  if (registered_) std::erase(EnabledSources(), this);
  registered_ = false;
}

void AudioSource::Play() {
  if (!registered_) {
    Log::Warning("Cannot play a disabled audio source on " + gameObject().name);
    return;
  }
  if (!clip) return;
  playing_ = true;
  paused_ = false;
  position_ = 0.0;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  position_ = 0.0;
  oneShots_.clear();
}

void AudioSource::Pause() {
  // An idle source ignores this; otherwise the flag would hold back a later one-shot, since
  // PlayOneShot does not clear it.
  if (playing_ || !oneShots_.empty()) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(AudioClipPtr oneShot, float volumeScale) {
  if (!oneShot) return;
  if (!registered_) {
    Log::Warning("Cannot play a disabled audio source on " + gameObject().name);
    return;
  }
  oneShots_.push_back(OneShot{std::move(oneShot), volumeScale, 0.0});
}

bool AudioSource::isPlaying() const { return !paused_ && (playing_ || !oneShots_.empty()); }

void AudioSource::SetTime(float seconds) {
  float length = clip ? clip->length() : 0.0f;
  // NaN becomes 0, as std::clamp would let it through.
  position_ = std::clamp(seconds == seconds ? seconds : 0.0f, 0.0f, length);
}

void AudioSource::Advance(double seconds) {
  if (paused_ || !(pitch > 0.0f) || seconds <= 0.0) return;
  double step = seconds * pitch;
  if (playing_) {
    double length = clip ? clip->length() : 0.0;
    position_ += step;
    if (position_ >= length) {
      if (loop && length > 0.0) {
        // Keeps the overshoot so loops stay in time: in a 3 s clip, 2.9 plus a step of 0.2 wraps
        // to 0.1.
        position_ = std::fmod(position_, length);
      } else {
        playing_ = false;
        position_ = 0.0;
      }
    }
  }
  for (auto& shot : oneShots_) shot.position += step;
  std::erase_if(oneShots_, [](const OneShot& shot) { return shot.position >= shot.clip->length(); });
}

}  // namespace kestrova
