#pragma once
// The ear of the scene: one active AudioListener gives the position and orientation that
// spatial sources are heard from. The master volume and the global pause are static.

#include "platform/objects.h"

namespace kestrova {

class AudioListener : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;

  static float volume();
  static void SetVolume(float volume);  // clamped to 0..1
  // While paused, sources that do not ignore the pause stand still and are silent.
  static bool pause();
  static void SetPause(bool paused);
  // The most recently enabled listener, or null.
  static AudioListener* active();
};

}  // namespace kestrova
