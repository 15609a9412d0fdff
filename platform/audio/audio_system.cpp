/*
 * Moves all enabled sources forward once per frame and hands the audible ones to the output as a
 * snapshot. EndFrame advances first and captures afterwards, so the published positions already
 * include this frame. Capture only reads the sources; Spatialize adjusts the gain and pan that the
 * main clip and the one-shots of a source share.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/scheduling.h"

namespace kestrova {

namespace {

// Gain and pan a spatial source gets from where it stands relative to the listener.
void Spatialize(const AudioSource& source, float& gain, float& pan) {
  pan = 0.0f;
  AudioListener* listener = AudioListener::active();
  if (!listener || source.spatialBlend <= 0.0f) return;
  Vector3 local = listener->transform().InverseTransformPoint(source.transform().position());
  float distance = local.magnitude();
  float minDistance = std::max(source.minDistance, 0.01f);
  float clamped = std::min(distance, std::max(source.maxDistance, minDistance));
  // With minDistance 1 and distance 4 the attenuation is 0.25, and a blend of 0.5 then scales the
  // gain by 1 - 0.75 * 0.5 = 0.625. Past maxDistance it stays at minDistance / maxDistance and
  // does not fall to zero.
  float attenuation = clamped <= minDistance ? 1.0f : minDistance / clamped;  // inverse-distance roll-off
  float blend = std::min(source.spatialBlend, 1.0f);
  gain *= 1.0f + (attenuation - 1.0f) * blend;
  if (distance > 1e-4f) pan = std::clamp(local.x / distance, -1.0f, 1.0f) * blend;
}

}  // namespace

// The body runs before mixdown_ is destroyed, so the backend is closed while the mixdown it was
// opened on still exists. The backend itself must outlive this system or be detached earlier.
AudioSystem::~AudioSystem() { DetachOutput(); }

bool AudioSystem::AttachOutput(AudioBackend* backend) {
  // The old output is closed even if the new one then fails to open.
  DetachOutput();
  if (!backend || !backend->Open(mixdown_)) return false;
  backend_ = backend;
  return true;
}

void AudioSystem::DetachOutput() {
  if (backend_) backend_->Close();
  backend_ = nullptr;
}

void AudioSystem::EndFrame() {
  bool listenerPaused = AudioListener::pause();
  for (AudioSource* source : AudioSource::Enabled()) {
    if (source->ignoreListenerPause)
      source->Advance(Time::unscaledDeltaTime());
    else if (!listenerPaused)
      source->Advance(Time::deltaTime());
  }
  if (backend_) mixdown_.Publish(Capture());
}

AudioSnapshot AudioSystem::Capture() {
  AudioSnapshot snapshot;
  bool listenerPaused = AudioListener::pause();
  float master = AudioListener::volume();
  for (const AudioSource* source : AudioSource::Enabled()) {
    if (!source->isPlaying() || source->mute || (listenerPaused && !source->ignoreListenerPause)) continue;
    float gain = source->volume * master;
    if (source->outputAudioMixerGroup) gain *= source->outputAudioMixerGroup->EffectiveGain();
    float pan = 0.0f;
    Spatialize(*source, gain, pan);
    if (source->playing())
      snapshot.voices.push_back(AudioVoice{source->clip, source->time(), source->pitch, gain, pan, source->loop});
    for (const auto& shot : source->oneShots())
      snapshot.voices.push_back(
          AudioVoice{shot.clip, shot.position, source->pitch, gain * shot.volumeScale, pan, false});
  }
  return snapshot;
}

}  // namespace kestrova
