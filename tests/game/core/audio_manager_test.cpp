/*
 * Checks the audio manager inside a running headless game: volume settings reaching the mixer and
 * listener, music level per scene, interface sounds, and the car start sound that ducks the music.
 * Each test builds its own game with a sound system, the manager and a looping music source, then
 * steps the world so that fades and playback advance before it reads levels back. Loudness is held
 * in three separate places, the mixer parameters in decibels, the listener volume and each
 * source's own volume, and the tests assert on them separately. The last test loads the shipped
 * clips for the interface and for every recorded car.
 */
#include "game/core/audio_manager.h"

#include <gtest/gtest.h>

#include "game/core/car_custo.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova::testing {
namespace {

// Members are destroyed in reverse order, so the sound system goes before the game whose engine
// refers to it; the destructor therefore has to unregister it first.
struct AudioGame {
  CoreGame game;
  AudioSystem sound;
  AudioManager* audio = nullptr;
  AudioSource* music = nullptr;

  explicit AudioGame(CoreOptions options = {}) : game(std::move(options)) {
    game.world().engine().AddSystem(&sound);
    // The callback writes the new component into this fixture, so the audio pointer is set only
    // once Instantiate has run it.
    Prefab prefab("Audio", [this](GameObject& root) {
      audio = root.AddComponent<AudioManager>();
      audio->LoadShippedClips();
    });
    Instantiate(prefab);
    GameObject* musicObject = GameObject::Create(AudioManager::kMusicObjectName);
    DontDestroyOnLoad(musicObject);  // the music persists across scenes
    music = musicObject->AddComponent<AudioSource>();
    music->clip = AudioClip::Load("audio/music_garage_loop.wav").clip;
    music->loop = true;
    music->Play();
    game.world().Step(1);
  }
  ~AudioGame() {
    game.world().engine().RemoveSystem(&sound);
    // The mixer and listener are process-wide, so levels left here would carry over into the next
    // test.
    AudioMixer::Game().ClearFloat("musicVolume");
    AudioMixer::Game().ClearFloat("sfxVolume");
    AudioListener::SetVolume(1);
  }
  float MixerLevel(const char* parameter) {
    // 99 lies outside the -80 to 0 range of the settings, so a parameter that was not read cannot
    // pass for a real level.
    float dB = 99;
    AudioMixer::Game().GetFloat(parameter, dB);
    return dB;
  }
  void SelectCar(const std::string& id) {
    GameObject* car = GameObject::Create(id + "_Garage");
    auto* custo = car->AddComponent<CarCusto>();
    custo->carDefRef = game.records().FindCar(id);
    game.gm().ownedCars.emplace_back(custo);
    // Selects the car just appended: the first one added to an empty list gets index 0.
    game.gm().carSelectedIndex = static_cast<int>(game.gm().ownedCars.size()) - 1;
  }
};

TEST(AudioLevels, SettingsMapLinearlyToDecibels) {
  // The scale is -80 + 80 * setting with the setting clamped to 0..1, so 0.5 gives -40 and 1.5
  // gives 0.
  for (auto [setting, dB] : {std::pair{0.0f, -80.0f}, {0.5f, -40.0f}, {1.0f, 0.0f}, {1.5f, 0.0f}, {-1.0f, -80.0f}})
    EXPECT_FLOAT_EQ(AudioManager::ToDecibels(setting), dB) << setting;
  AudioGame a;
  a.audio->SetMusicVolume(0.5f);
  EXPECT_FLOAT_EQ(a.MixerLevel("musicVolume"), -40);
  EXPECT_FLOAT_EQ(a.audio->MusicVolume(), 0.5f);
  a.audio->SetSfxVolume(0.25f);
  EXPECT_FLOAT_EQ(a.MixerLevel("sfxVolume"), -60);
}

TEST(AudioLevels, StoredVolumesApplyAtTheNextSceneChange) {
  CoreOptions o;
  o.prefillDevice = [](PreferenceStore& s) {
    s.SetFloat("MusicVolume", 0.0f);
    s.SetFloat("SfxVolume", 0.0f);
    s.SetFloat("SoundVolume", 0.3f);
  };
  AudioGame a(o);
  a.game.world().scenes().RegisterScene("Garage_Scene", SceneDefinition{nullptr, [](SceneBuild&) {}});
  a.game.world().scenes().LoadScene("Garage_Scene");
  a.game.world().Step(1);
  EXPECT_FLOAT_EQ(a.MixerLevel("musicVolume"), -80);
  EXPECT_FLOAT_EQ(a.MixerLevel("sfxVolume"), -80);
  // The overall volume reaches the listener as the stored linear value, not in decibels.
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.3f);
  // A car sound routed through the effects group is silent.
  EXPECT_FLOAT_EQ(a.audio->sfxAudioGroup->EffectiveGain(), 0);
}

TEST(AudioLevels, MusicLevelDependsOnTheScene) {
  AudioGame a;
  SceneManager& scenes = a.game.world().scenes();
  for (const char* name : {"Garage_Scene", "Race_Circuit"})
    scenes.RegisterScene(name, SceneDefinition{nullptr, [](SceneBuild&) {}});
  scenes.LoadScene("Garage_Scene");
  a.game.world().Step(1);
  EXPECT_FLOAT_EQ(a.music->volume, 0.6f);
  scenes.LoadScene("Race_Circuit");
  a.game.world().Step(1);
  EXPECT_FLOAT_EQ(a.music->volume, 0.4f);
}

TEST(InterfaceSounds, ANewSoundCutsThePrevious) {
  AudioGame a;
  a.audio->playSlide();
  EXPECT_TRUE(a.audio->source->isPlaying());
  EXPECT_EQ(a.audio->source->clip, a.audio->slideSound);
  EXPECT_FLOAT_EQ(a.audio->source->volume, 0.3f);
  a.audio->playValid();
  EXPECT_EQ(a.audio->source->clip, a.audio->validSound);
  EXPECT_FLOAT_EQ(a.audio->source->volume, 1.0f);
  a.game.world().StepSeconds(1);
  EXPECT_FALSE(a.audio->source->isPlaying());
}

TEST(CarStartSound, QuietEffectsSkipItAndTheMusicStays) {
  // The threshold is exclusive: at 0.1 the sound is skipped, at 0.11 it plays. Each pass builds a
  // new game, so nothing carries over.
  for (auto [sfx, plays] : {std::pair{0.1f, false}, {0.11f, true}}) {
    AudioGame a;
    a.SelectCar("Q17");
    a.audio->SetSfxVolume(sfx);
    a.music->volume = 0.6f;
    a.audio->playCarStart();
    a.game.world().StepSeconds(0.3f);
    EXPECT_EQ(a.audio->source->isPlaying(), plays) << sfx;
    EXPECT_EQ(a.music->volume == 0.6f, !plays) << sfx;
  }
}

TEST(CarStartSound, MusicDucksAroundTheClipAndReturnsToItsLevel) {
  AudioGame a;
  a.SelectCar("DRN");
  a.music->volume = 0.6f;
  // Deliberately different from the source's 0.6, so restoring the setting instead of the previous
  // level would fail the last check.
  a.audio->SetMusicVolume(0.8f);
  a.audio->playCarStart();
  a.game.world().StepSeconds(0.25f);
  EXPECT_FLOAT_EQ(a.music->volume, 0);
  ASSERT_TRUE(a.audio->source->isPlaying());
  EXPECT_NE(a.audio->source->clip->name().find("engine_start_drn"), std::string::npos);
  // A second start while the music is down still returns to the level before the first.
  a.audio->playCarStart();
  // Read while the first start's clip is still on the source; the wait below is counted from the
  // second start.
  float clip = a.audio->source->clip->length();
  a.game.world().StepSeconds(0.2f + clip + 0.1f + 0.3f);
  EXPECT_FLOAT_EQ(a.music->volume, 0.6f);  // the scene's level, not the music setting
}

TEST(CarStartSound, MissingClipIsReported) {
  AudioGame a;
  a.audio->FadeMusicAndPlaySound(nullptr);
  EXPECT_TRUE(a.game.world().log().Contains("Audio clip not found"));
  EXPECT_FALSE(a.audio->source->isPlaying());
}

TEST(AudioManagerSingleton, ASecondOneDestroysItself) {
  AudioGame a;
  GameObject* other = GameObject::Create("Audio (2)");
  other->AddComponent<AudioManager>();
  // The duplicate is looked up only after a step, when its whole object must be gone and the first
  // manager still registered.
  a.game.world().Step(1);
  EXPECT_EQ(AudioManager::instance(), a.audio);
  EXPECT_EQ(GameObject::Find("Audio (2)"), nullptr);
}

}  // namespace
}  // namespace kestrova::testing

namespace kestrova::testing {
namespace {

TEST(ShippedSounds, EveryClipTheGamePlaysLoads) {
  AudioGame a;
  for (const AudioClipPtr& clip : {a.audio->validSound, a.audio->backSound, a.audio->slideSound, a.audio->flashSound,
                                   a.audio->countdown, a.audio->go})
    EXPECT_NE(clip, nullptr);
  for (const auto& car : a.game.records().cars) {
    AudioClipPtr clip = a.audio->CarStartClip(*car);
    ASSERT_NE(clip, nullptr) << car->ID;
    EXPECT_GT(clip->length(), 1.0f) << car->ID;
  }
  EXPECT_NE(a.music->clip, nullptr);
}

}  // namespace
}  // namespace kestrova::testing
