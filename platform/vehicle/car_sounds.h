#pragma once
// The sounds of a car: an engine loop whose pitch follows the rpm and whose level follows the
// throttle, a tyre squeal that grows with the skid, and a crash one-shot scaled by the impact
// speed. Each plays from its own child source routed to the effects group (the one named in
// VehicleSettings), so the player's effects volume governs them. Clips not set before Start are
// loaded by the names in the car's tuning; a clip missing from the data folder is reported once
// and that sound stays silent. Each car has an engine loop of its own, made from its engine and
// recorded at its idle; a car whose loop is missing or broken plays the shared loop instead.

#include "platform/audio.h"
#include "platform/physics/collision.h"
#include "platform/vehicle/vehicle_tuning.h"

namespace kestrova {

class CarController;

class CarSounds : public Component {
 public:
  AudioClipPtr engineClip, skidClip, crashClip;

  float idleEnginePitch = 1.0f;    // the engine loop's pitch at idle rpm
  float maxEnginePitch = 2.4f;     // … and at the rev limit
  float idleEngineVolume = 0.45f;  // at no throttle; full throttle plays at 1
  float skidThreshold = 0.25f;     // skid amount below which the tyres are quiet
  float minSkidSpeed = 5;          // km/h
  float minCrashSpeed = 1.5f;      // m/s of impact along the contact normal
  float fullCrashSpeed = 15;       // m/s that plays the crash at full volume
  float crashInterval = 0.2f;      // s between two crash sounds

  Ref<AudioSource> engineSource, skidSource, crashSource;

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const Collision& collision) override;

  // A clip from the data folder, loaded once per process; null (logged once) when missing.
  static AudioClipPtr LoadClip(const std::string& resourcePath, const std::string& what);
  // "audio/engine_loop_<code>.wav" for a car code; empty for the default tuning (traffic, the
  // sandbox) and for a tuning that names a loop of its own, which play the tuning's loop.
  static std::string OwnEngineLoop(const VehicleTuning& tuning);

 private:
  static AudioClipPtr LoadEngineClip(const VehicleTuning& tuning);
  AudioSource* MakeSource(const char* name, AudioClipPtr clip, bool loop);
  Ref<CarController> car_;
  float lastCrash_ = -1e9f;
};

}  // namespace kestrova
