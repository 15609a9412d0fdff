#pragma once
// A sound source on a game object. Playback positions advance each frame through the
// AudioSystem (game time, or real time for sources that ignore the listener pause); a
// non-looping source stops at the end of its clip.

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/objects.h"

namespace kestrova {

class AudioMixerGroup;

class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback speed; 0 or less holds the position
  bool loop = false;
  bool playOnAwake = true;
  bool mute = false;
  bool ignoreListenerPause = false;
  float spatialBlend = 0.0f;                         // 0: 2D, 1: fully 3D
  float minDistance = 1.0f;                          // metres: full level up to here
  float maxDistance = 500.0f;                        // metres: attenuation stops here
  AudioMixerGroup* outputAudioMixerGroup = nullptr;  // null: straight to the listener

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Sources play only while enabled on an active object; playOnAwake starts the clip each
  // time the source is enabled (so set `clip` in the template's builder).
  void Play();  // from the start
  void Stop();
  void Pause();
  void UnPause();
  // Plays `clip` once over whatever plays, without changing `clip`; Stop ends it too.
  void PlayOneShot(AudioClipPtr oneShot, float volumeScale = 1.0f);

  bool isPlaying() const;                                       // playing or a one-shot is running; false while paused
  float time() const { return static_cast<float>(position_); }  // seconds into the clip
  void SetTime(float seconds);

  struct OneShot {
    AudioClipPtr clip;
    float volumeScale;
    double position;
  };
  // Used by the AudioSystem.
  void Advance(double seconds);
  bool playing() const { return playing_; }
  bool paused() const { return paused_; }
  const std::vector<OneShot>& oneShots() const { return oneShots_; }
  // Every enabled source, in enabling order (main thread).
  static const std::vector<AudioSource*>& Enabled();

 private:
  bool playing_ = false;
  bool paused_ = false;
  bool registered_ = false;
  double position_ = 0.0;
  std::vector<OneShot> oneShots_;
};

}  // namespace kestrova
