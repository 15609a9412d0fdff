#pragma once
// A mixer: a tree of groups, each with a level in decibels, and parameters exposed by name
// that set a group's level. Sources output to a group; their gain is the product of the
// linear levels of the group and all its parents. Main thread.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

class AudioMixer;

class AudioMixerGroup {
 public:
  const std::string& name() const { return name_; }
  AudioMixerGroup* parent() const { return parent_; }
  AudioMixer& audioMixer() const { return *mixer_; }
  float levelDb() const { return levelDb_; }
  // Linear gain of this group and its parents.
  float EffectiveGain() const;

 private:
  friend class AudioMixer;
  AudioMixerGroup(AudioMixer* mixer, std::string name, AudioMixerGroup* parent)
      : mixer_(mixer), name_(std::move(name)), parent_(parent) {}
  AudioMixer* mixer_;
  std::string name_;
  AudioMixerGroup* parent_;
  float levelDb_ = 0.0f;
};

class AudioMixer {
 public:
  explicit AudioMixer(std::string name);
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  const std::string& name() const { return name_; }
  // The root group "Master" exists from the start.
  AudioMixerGroup& master() { return *groups_.front(); }
  AudioMixerGroup& AddGroup(const std::string& name, AudioMixerGroup* parent = nullptr);
  AudioMixerGroup* FindGroup(const std::string& name) const;
  void ExposeLevel(const std::string& parameter, AudioMixerGroup& group);

  // Sets an exposed level in decibels (clamped to -80..+20). False for an unknown name.
  bool SetFloat(const std::string& parameter, float dB);
  // Reads an exposed level; false (and `dB` untouched) for an unknown name.
  bool GetFloat(const std::string& parameter, float& dB) const;
  bool ClearFloat(const std::string& parameter);  // back to 0 dB

  // The game's mixer: "Master" with "Music" and "Effects" under it, exposing
  // "musicVolume" (Music) and "sfxVolume" (Effects).
  static AudioMixer& Game();

 private:
  std::string name_;
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
  std::map<std::string, AudioMixerGroup*> exposed_;
};

}  // namespace kestrova
