#pragma once
// The frame side of sound. Added to the engine (engine.AddSystem), it advances every enabled
// source at the end of each frame: by the frame's game time, or its real time for sources
// that ignore the listener pause; paused sources and, while the listener is paused, the
// others stand still. Without an output backend it is the headless sound: it plays nothing
// but keeps every clock, so isPlaying and time behave as with a device.

#include "platform/audio/audio_backend.h"
#include "platform/engine/engine.h"

namespace kestrova {

class AudioSystem : public EngineSystem {
 public:
  AudioSystem() = default;
  ~AudioSystem() override;

  // Opens the backend (not owned) on this system's mixdown; false if it did not open.
  bool AttachOutput(AudioBackend* backend);
  void DetachOutput();

  void EndFrame() override;
  AudioMixdown& mixdown() { return mixdown_; }

  // The voices that would sound now, with their gains (the snapshot of this frame).
  static AudioSnapshot Capture();

 private:
  AudioMixdown mixdown_;
  AudioBackend* backend_ = nullptr;
};

}  // namespace kestrova
