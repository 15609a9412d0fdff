/*
 * Loads a car's clips and plays them from child sources that follow the car's state. Start finds
 * the controller, fills in clips not already set and creates the sources; Update then sets engine
 * pitch, engine volume and skid level each frame, while collisions trigger the crash clip. Loaded
 * clips, and failed loads, sit in one map shared by all cars.
 */
#include "platform/vehicle/car_sounds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>

#include "platform/device/resources.h"
#include "platform/log.h"
#include "platform/scheduling.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/vehicle_settings.h"

namespace kestrova {

namespace {
// Clips by resource path, loaded once per process. Missing names are kept too, so that
// fourteen cars report a missing clip once.
std::map<std::string, AudioClipPtr>& LoadedClips() {
  static std::map<std::string, AudioClipPtr> loaded;
  return loaded;
}
}  // namespace

AudioClipPtr CarSounds::LoadClip(const std::string& resourcePath, const std::string& what) {
  auto& loaded = LoadedClips();
  // A stored null counts as found, so a missing clip is neither looked up nor reported again.
  if (auto it = loaded.find(resourcePath); it != loaded.end()) return it->second;
  AudioClipPtr clip;
  const std::string path = Resources::PathOf(resourcePath);
  // Passing an error code makes is_regular_file report failure by its result instead of throwing.
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error))
    Log::Warning("Car sounds: the " + what + " clip \"" + resourcePath +
                 "\" is not in the data folder; cars play without it");
  else
    clip = AudioClip::Load(resourcePath).clip;
  loaded.emplace(resourcePath, clip);
  return clip;
}

std::string CarSounds::OwnEngineLoop(const VehicleTuning& tuning) {
  // A sound differing from a default-built tuning's counts as a deliberate choice and wins over
  // the car's own loop.
  if (tuning.carCode == "default" || tuning.engineSound != VehicleTuning{}.engineSound) return {};
  std::string code = tuning.carCode;
  // The code is lowered to match the file name, so "GT4" gives "audio/engine_loop_gt4.wav". Going
  // through unsigned char matters because tolower is undefined for negative values.
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return "audio/engine_loop_" + code + ".wav";
}

// Tries the car's own loop first, then the tuning's shared one. A failed own loop stays in the map
// as null, so later cars with that code go straight to the shared loop without another error.
AudioClipPtr CarSounds::LoadEngineClip(const VehicleTuning& tuning) {
  const std::string own = OwnEngineLoop(tuning);
  if (own.empty()) return LoadClip(tuning.engineSound, "engine");
  auto& loaded = LoadedClips();
  auto it = loaded.find(own);
  if (it == loaded.end()) {
    AudioClipPtr clip = AudioClip::Load(own).clip;  // a missing or broken file is logged by the loader
    it = loaded.emplace(own, clip).first;
    if (!clip)
      Log::Error("Car sounds: " + tuning.carCode + " has no engine loop of its own; it plays the shared loop \"" +
                 tuning.engineSound + "\"");
  }
  return it->second ? it->second : LoadClip(tuning.engineSound, "engine");
}

AudioSource* CarSounds::MakeSource(const char* name, AudioClipPtr clip, bool loop) {
  GameObject* child = GameObject::Create(name);
  child->transform().SetParent(&transform(), false);
  auto* source = child->AddComponent<AudioSource>();
  source->playOnAwake = false;
  source->loop = loop;
  source->clip = std::move(clip);
  source->spatialBlend = 1;
  source->minDistance = 5;
  source->maxDistance = 300;
  AudioMixerGroup* group = VehicleSettings::Get().effectsGroup;
  source->outputAudioMixerGroup = group ? group : AudioMixer::Game().FindGroup("Effects");
  return source;
}

void CarSounds::Start() {
  car_ = GetComponent<CarController>();
  if (!car_) {
    Log::Error("CarSounds on " + gameObject().name + " needs a CarController");
    return;
  }
  const VehicleTuning& t = car_->tuning();
  if (!engineClip) engineClip = LoadEngineClip(t);
  if (!skidClip) skidClip = LoadClip(t.skidSound, "tyre");
  if (!crashClip) crashClip = LoadClip(t.crashSound, "crash");
  engineSource = MakeSource("Engine Sound", engineClip, true);
  skidSource = MakeSource("Skid Sound", skidClip, true);
  // Has no clip of its own, because PlayOneShot is handed the crash clip at each impact.
  crashSource = MakeSource("Crash Sound", nullptr, false);
  if (engineClip) engineSource->Play();
}

void CarSounds::Update() {
  const CarController* car = car_.get();
  // Stays null when Start found no controller, which leaves the component idle.
  if (!car) return;
  const VehicleTuning& t = car->tuning();
  if (engineSource) {
    // With idle at 1000 and the limit at 7000, 4000 rpm is halfway: pitch 1.7 with the default
    // pitches.
    engineSource->pitch =
        Mathf::Lerp(idleEnginePitch, maxEnginePitch, Mathf::InverseLerp(t.idleRpm, t.maxRpm, car->engineRPM()));
    // In reverse the brake pedal is the one that drives, so the engine's volume follows it.
    const float pedal = car->direction() > 0 ? car->throttleInput : car->brakeInput;
    // The inputs are public and may hold NaN, which clamping need not remove; such a pedal counts
    // as released.
    const float throttle = car->canControl && std::isfinite(pedal) ? Mathf::Clamp01(pedal) : 0;
    engineSource->volume = Mathf::Lerp(idleEngineVolume, 1.0f, throttle);
  }
  if (skidSource && skidClip) {
    const bool sliding = car->isGrounded() && car->speed() > minSkidSpeed;
    // Rescales the skid above the threshold to 0 … 1: with 0.25, a skid of 0.625 plays at half
    // volume.
    const float level = sliding ? Mathf::Clamp01((car->skidAmount() - skidThreshold) / (1 - skidThreshold)) : 0;
    skidSource->volume = level;
    // Starting only a stopped source keeps the loop from restarting every frame.
    if (level > 0.01f && !skidSource->isPlaying()) skidSource->Play();
    if (level <= 0.01f && skidSource->isPlaying()) skidSource->Stop();
  }
}

void CarSounds::OnCollisionEnter(const Collision& collision) {
  if (!crashSource || !crashClip) return;
  float impact = collision.relativeVelocity.magnitude();
  // Only the speed into the surface counts: scraping a wall at 20 m/s with 1 m/s towards it stays
  // below the default minimum and is silent.
  if (collision.contactCount() > 0)
    impact = std::fabs(Vector3::Dot(collision.relativeVelocity, collision.GetContact(0).normal));
  // Rejected hits leave lastCrash_ alone, so a run of soft contacts can't delay the next real
  // crash sound.
  if (impact < minCrashSpeed || Time::time() - lastCrash_ < crashInterval) return;
  lastCrash_ = Time::time();
  crashSource->PlayOneShot(crashClip, Mathf::Clamp01(impact / fullCrashSpeed));
}

}  // namespace kestrova
