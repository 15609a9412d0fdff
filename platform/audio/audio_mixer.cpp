/*
 * Keeps a tree of level groups and lets callers change levels through exposed parameter names. The
 * mixer owns the groups, while parent links and the parameter map are plain pointers into that
 * ownership. A level set by name takes effect the next time EffectiveGain walks from a group up to
 * the root.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>

#include "platform/audio/decibels.h"

namespace kestrova {

float AudioMixerGroup::EffectiveGain() const {
  float gain = 1.0f;
  // Music and Master at -6 dB each give about 0.501 * 0.501 = 0.25; a group at -80 dB gives 0 and
  // silences everything below it.
  for (const AudioMixerGroup* group = this; group; group = group->parent_) gain *= Decibels::ToLinear(group->levelDb_);
  return gain;
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
  groups_.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(this, "Master", nullptr)));
}

AudioMixerGroup& AudioMixer::AddGroup(const std::string& name, AudioMixerGroup* parent) {
  // Each group has its own allocation, so pointers and references to it survive growth of the
  // vector.
  groups_.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(this, name, parent ? parent : &master())));
  return *groups_.back();
}

AudioMixerGroup* AudioMixer::FindGroup(const std::string& name) const {
  for (const auto& group : groups_)
    if (group->name() == name) return group.get();
  return nullptr;
}

void AudioMixer::ExposeLevel(const std::string& parameter, AudioMixerGroup& group) { exposed_[parameter] = &group; }

bool AudioMixer::SetFloat(const std::string& parameter, float dB) {
  auto it = exposed_.find(parameter);
  if (it == exposed_.end()) return false;
  // NaN is caught first because std::clamp would pass it through.
  it->second->levelDb_ = dB == dB ? std::clamp(dB, Decibels::kSilence, 20.0f) : Decibels::kSilence;
  return true;
}

bool AudioMixer::GetFloat(const std::string& parameter, float& dB) const {
  auto it = exposed_.find(parameter);
  if (it == exposed_.end()) return false;
  dB = it->second->levelDb_;
  return true;
}

bool AudioMixer::ClearFloat(const std::string& parameter) { return SetFloat(parameter, 0.0f); }

AudioMixer& AudioMixer::Game() {
  // Never deleted, so group pointers stay valid even during static destruction.
  static AudioMixer* mixer = [] {
    auto* m = new AudioMixer("Game");
    m->ExposeLevel("musicVolume", m->AddGroup("Music"));
    m->ExposeLevel("sfxVolume", m->AddGroup("Effects"));
    return m;
  }();
  return *mixer;
}

}  // namespace kestrova
