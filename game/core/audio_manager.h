#pragma once
// Interface sounds, the selected car's engine-start sound, the scene-dependent music level
// and the three volume settings (master, music, effects) of the profile. Music and effects
// go through two groups of the game's mixer whose exposed levels are set in decibels.

#include <map>
#include <string>

#include "platform/audio.h"
#include "platform/objects.h"
#include "platform/scenes.h"

namespace kestrova {

struct CarDefinition;

class AudioManager : public Component, public Singleton<AudioManager> {
 public:
  Ref<AudioSource> source;       // effects source on this object; every interface sound
  Ref<AudioSource> musicSource;  // found by the object name "Garage Music" when first needed
  AudioClipPtr validSound;
  AudioClipPtr backSound;
  AudioClipPtr slideSound;
  AudioClipPtr flashSound;
  AudioClipPtr countdown;
  AudioClipPtr go;
  AudioMixerGroup* musicAudioGroup = nullptr;  // its mixer exposes "musicVolume"
  AudioMixerGroup* sfxAudioGroup = nullptr;    // its mixer exposes "sfxVolume"
  float musicVolume = 1;
  float sfxVolume = 1;

  static constexpr const char* kMusicObjectName = "Garage Music";

  float MusicVolume() const { return musicVolume; }
  float SfxVolume() const { return sfxVolume; }

  void Awake() override;

  void playSound(const AudioClipPtr& clipToPlay, float volume);
  void playValid();
  void playBack();
  void playSlide();
  void playFlash();
  void playCountDown();
  void playGo();
  void playCarStart();
  void FadeMusicAndPlaySound(const AudioClipPtr& clip);
  void SetMusicVolume(float newVol);
  void SetSfxVolume(float newVol);
  void SetVolume(float f);
  void Mute();
  void Unmute();
  void GetVolumes();
  void ManageSoundNewScene(Scene* current, Scene* next);

  // Level in decibels of a 0..1 setting: -80 dB at 0 up to 0 dB at 1.
  static float ToDecibels(float v);
  // The interface clips shipped in data/audio/.
  void LoadShippedClips();
  // The engine-start clip of a car, loaded from data/audio/ once; null when it cannot be.
  AudioClipPtr CarStartClip(const CarDefinition& car);

 private:
  Task DuckMusicAround(AudioClipPtr clip);
  Task FadeMusicTo(float target);
  AudioSource* FindMusicSource();

  TaskId duckTask_ = 0;
  float levelBeforeDuck_ = 1;  // the music source's level a car-start duck returns to
  std::map<std::string, AudioClipPtr> carClips_;
  Subscription activeSceneChanged_;
};

}  // namespace kestrova
