/*
 * Holds the volume, pause flag and list of enabled listeners, shared by the whole program; the
 * most recently enabled one is active, and disabling it hands over to the one before.
 */
#include "platform/audio/audio_listener.h"

#include <algorithm>
#include <vector>

namespace kestrova {

namespace {
struct ListenerState {
  float volume = 1.0f;
  bool paused = false;
  std::vector<AudioListener*> enabled;
};
ListenerState& State() {
  static ListenerState state;
  return state;
}
}  // namespace

void AudioListener::OnEnable() { State().enabled.push_back(this); }
void AudioListener::OnDisable() { std::erase(State().enabled, this); }

float AudioListener::volume() { return State().volume; }
void AudioListener::SetVolume(float volume) {
  // NaN is unequal to itself and would pass through clamp, so it becomes 0.
  State().volume = volume == volume ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}
bool AudioListener::pause() { return State().paused; }
void AudioListener::SetPause(bool paused) { State().paused = paused; }
AudioListener* AudioListener::active() { return State().enabled.empty() ? nullptr : State().enabled.back(); }

}  // namespace kestrova
