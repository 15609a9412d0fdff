/*
 * Plays interface sounds through one shared source, ducks the music around a car start and passes
 * the volume settings to the mixer and the listener. A car start runs as a task:
 * FadeMusicAndPlaySound stores the music level, then DuckMusicAround fades out, plays the clip and
 * fades back to levelBeforeDuck_. Awake has to run first, as it finds the source and the groups
 * and subscribes to scene changes.
 */
#include "game/core/audio_manager.h"

#include "game/core/car_custo.h"
#include "game/core/game_manager.h"
#include "game/core/player_data.h"
#include "game/core/profile_keys.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/scheduling.h"

namespace kestrova {

namespace {
constexpr float kDuckFade = 0.2f;
constexpr float kDuckTail = 0.1f;
constexpr float kGarageMusicLevel = 0.6f;
constexpr float kOtherMusicLevel = 0.4f;
constexpr float kSilentEffects = 0.1f;  // at or below this the car start is skipped
}  // namespace

// Linear in decibels: 0.5 gives -40 dB, and a setting of 2 is clamped to 0 dB.
float AudioManager::ToDecibels(float v) { return -80.0f + 80.0f * Mathf::Clamp01(v); }

void AudioManager::Awake() {
  // When registration fails nothing below runs, so such an object adds no source and no second
  // scene subscription.
  if (!RegisterSingleton(this)) return;
  KeepAcrossScenes(gameObject());
  if (!source) source = GetComponent<AudioSource>();
  if (!source) source = gameObject().AddComponent<AudioSource>();
  source->playOnAwake = false;
  if (!musicAudioGroup) musicAudioGroup = AudioMixer::Game().FindGroup("Music");
  if (!sfxAudioGroup) sfxAudioGroup = AudioMixer::Game().FindGroup("Effects");
  source->outputAudioMixerGroup = sfxAudioGroup;
  activeSceneChanged_ = Engine::Current().scenes().activeSceneChanged.Subscribe(
      [this](Scene* current, Scene* next) { ManageSoundNewScene(current, next); });
}

void AudioManager::playSound(const AudioClipPtr& clipToPlay, float volume) {
  if (!source) return;
  // The source is shared, so a new sound cuts off the one before it, and a null clip just silences
  // it.
  source->Stop();
  source->clip = clipToPlay;
  source->loop = false;
  source->volume = volume;
  if (clipToPlay) source->Play();
}

void AudioManager::playValid() { playSound(validSound, 1); }
void AudioManager::playBack() { playSound(backSound, 1); }
void AudioManager::playSlide() { playSound(slideSound, 0.3f); }
void AudioManager::playFlash() { playSound(flashSound, 1); }
void AudioManager::playCountDown() { playSound(countdown, 1); }
void AudioManager::playGo() { playSound(go, 1); }

void AudioManager::playCarStart() {
  GameManager* gm = GameManager::instance();
  CarCusto* car = gm ? gm->SelectedCar() : nullptr;
  // Without a manager, a car or a definition a null clip goes on, which is logged there and leaves
  // the music alone.
  FadeMusicAndPlaySound(car && car->carDefRef ? CarStartClip(*car->carDefRef) : nullptr);
}

AudioSource* AudioManager::FindMusicSource() {
  if (!musicSource)
    if (GameObject* music = GameObject::Find(kMusicObjectName)) musicSource = music->GetComponent<AudioSource>();
  return musicSource.get();
}

void AudioManager::FadeMusicAndPlaySound(const AudioClipPtr& clip) {
  if (!clip) {
    Log::Warning("Audio clip not found");
    return;
  }
  // At 0.1 the effects group sits at -72 dB, so the music is not dipped for a start that could
  // hardly be heard.
  if (sfxVolume <= kSilentEffects) return;
  if (!FindMusicSource()) {
    // The music object must exist wherever a car start plays; without it only the sound plays.
    Log::Warning(std::string("No \"") + kMusicObjectName + "\" object to duck");
    playSound(clip, 1);
    return;
  }
  if (source) source->Stop();
  // A duck in progress already holds the level to return to.
  if (duckTask_)
    StopTask(duckTask_);
  else
    levelBeforeDuck_ = musicSource->volume;
  duckTask_ = StartTask(DuckMusicAround(clip));
}

// Starts from the volume at the time of the call, so a duck that replaces another goes on from
// there without a jump. The source is tested again each frame because it may change between
// frames.
Task AudioManager::FadeMusicTo(float target) {
  float start = musicSource ? musicSource->volume : 0;
  for (float t = 0; t < kDuckFade;) {
    co_await NextFrame{};
    t += Time::deltaTime();
    if (musicSource) musicSource->volume = Mathf::Lerp(start, target, t / kDuckFade);
  }
}

// The clip is taken by value: the task lives on across its waits, when a reference from the caller
// might already be dead.
Task AudioManager::DuckMusicAround(AudioClipPtr clip) {
  co_await FadeMusicTo(0);
  playSound(clip, 1);
  // A clip of 1.5 s holds the music down for 1.6 s.
  co_await WaitForSeconds{clip->length() + kDuckTail};
  // The level is read only now, so after a scene change during the wait the music returns to the
  // new scene's level.
  co_await FadeMusicTo(levelBeforeDuck_);
  // Zero means no duck is running. Left set, it would make the next car start skip storing the
  // current level.
  duckTask_ = 0;
}

void AudioManager::SetMusicVolume(float newVol) {
  musicVolume = newVol;
  if (musicAudioGroup) musicAudioGroup->audioMixer().SetFloat("musicVolume", ToDecibels(newVol));
}

void AudioManager::SetSfxVolume(float newVol) {
  sfxVolume = newVol;
  if (sfxAudioGroup) sfxAudioGroup->audioMixer().SetFloat("sfxVolume", ToDecibels(newVol));
}

void AudioManager::SetVolume(float f) { AudioListener::SetVolume(f); }
void AudioManager::Mute() { AudioListener::SetVolume(0); }
void AudioManager::Unmute() { AudioListener::SetVolume(1); }

void AudioManager::GetVolumes() {
  PlayerData* profile = PlayerData::instance();
  if (!profile) return;
  // A setting absent from the profile counts as 1, full volume.
  SetMusicVolume(profile->GetFloat(profile_keys::kMusicVolume, 1));
  SetSfxVolume(profile->GetFloat(profile_keys::kSfxVolume, 1));
  AudioListener::SetVolume(profile->GetFloat(profile_keys::kSoundVolume, 1));
}

void AudioManager::ManageSoundNewScene(Scene*, Scene* next) {
  AudioSource* music = FindMusicSource();
  if (!music) return;
  bool garage = next && next->name().find("Garage") != std::string::npos;
  music->volume = garage ? kGarageMusicLevel : kOtherMusicLevel;
  // A duck still waiting on its clip reads this level when it fades back.
  levelBeforeDuck_ = music->volume;
}

void AudioManager::LoadShippedClips() {
  auto load = [](const char* name) { return AudioClip::Load(std::string("audio/") + name).clip; };
  validSound = load("ui_valid.wav");
  backSound = load("ui_back.wav");
  slideSound = load("ui_slide.wav");
  flashSound = load("ui_flash.wav");
  countdown = load("countdown_beep.wav");
  go = load("countdown_go.wav");
}

AudioClipPtr AudioManager::CarStartClip(const CarDefinition& car) {
  auto it = carClips_.find(car.carStartSound);
  if (it != carClips_.end()) return it->second;
  AudioClipPtr clip = car.carStartSound.empty() ? nullptr : AudioClip::Load("audio/" + car.carStartSound).clip;
  // Failed loads are stored as null too, so a missing file is tried once and not at every car
  // start.
  carClips_[car.carStartSound] = clip;
  return clip;
}

}  // namespace kestrova
