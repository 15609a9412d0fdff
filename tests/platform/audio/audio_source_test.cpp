/*
 * Steps simulated time and checks what a source reports about itself, then what the sound system
 * would hand to an output. The first tests drive Play, Pause, Stop and one-shots and read back
 * isPlaying and time. The last two call AudioSystem::Capture, which turns the current sources,
 * mixer levels and listener into voices with a gain and a pan. Listener volume, listener pause,
 * time scale and the game mixer are shared by all sources, so a test that changes one has it put
 * back, by itself or by the fixture.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_mixer.h"
#include "platform/scheduling.h"
#include "tests/platform/audio/audio_test_world.h"

namespace kestrova {
namespace {

using AudioSourceTest = testing::AudioTest;

// The component lives on a newly created game object and callers never delete it. The clip is
// assigned after the component is added, and the source stays silent until Play is called.
AudioSource* MakeSource(AudioClipPtr clip, const char* name = "Source") {
  auto* source = GameObject::Create(name)->AddComponent<AudioSource>();
  source->clip = std::move(clip);
  return source;
}

TEST_F(AudioSourceTest, ANonLoopingSourceEndsAtTheEndOfItsClip) {
  AudioSource* source = MakeSource(Clip(1.0f));
  EXPECT_FALSE(source->isPlaying());
  source->Play();
  world.StepSeconds(0.5f, 0.05f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
  // The steps add up to 1.1 s against a 1 s clip, so the end is crossed. Time then goes back to
  // exactly 0 and does not stay at the clip's end.
  world.StepSeconds(0.6f, 0.05f);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, LoopsWrapPitchScalesAndPauseHolds) {
  AudioSource* source = MakeSource(Clip(1.0f));
  source->loop = true;
  source->pitch = 2.0f;
  source->Play();
  world.StepSeconds(0.75f, 0.05f);  // 1.5 s of clip at double speed
  EXPECT_TRUE(source->isPlaying());
  // 1.5 s into a looping 1 s clip wraps to 0.5.
  EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  // A full second passes while paused. The position must neither advance nor reset, so that
  // UnPause can resume from it.
  world.StepSeconds(1.0f, 0.05f);
  EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
  source->UnPause();
  EXPECT_TRUE(source->isPlaying());
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, TheListenerPauseAndTimeScaleHoldGameSourcesButNotRealTimeOnes) {
  AudioSource* game = MakeSource(Clip(10.0f), "Game");
  AudioSource* menu = MakeSource(Clip(10.0f), "Menu");
  menu->ignoreListenerPause = true;
  game->Play();
  menu->Play();
  AudioListener::SetPause(true);
  world.StepSeconds(1.0f, 0.05f);
  EXPECT_EQ(game->time(), 0.0f);
  EXPECT_NEAR(menu->time(), 1.0f, 1e-3f);
  AudioListener::SetPause(false);

  Time::SetTimeScale(0.0f);
  // 20 steps of 0.05 s are one second of real time. With the time scale at 0 the game source stays
  // put, while the menu source goes from 1 s to 2 s.
  world.Step(20, 0.05f);
  EXPECT_EQ(game->time(), 0.0f);
  EXPECT_NEAR(menu->time(), 2.0f, 1e-3f);
  Time::SetTimeScale(1.0f);
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipAndEndOnTheirOwn) {
  AudioSource* source = MakeSource(Clip(2.0f));
  // No Play call comes first: a one-shot alone makes the source count as playing, and the source's
  // own clip does not start. After 0.4 s the 0.3 s one-shot is over and the source is idle again.
  source->PlayOneShot(Clip(0.3f));
  EXPECT_TRUE(source->isPlaying());
  world.StepSeconds(0.4f, 0.05f);
  EXPECT_FALSE(source->isPlaying());
  source->Play();
  source->PlayOneShot(Clip(0.3f));
  // A null clip adds no entry, so the count below stays at 1.
  source->PlayOneShot(nullptr);
  EXPECT_EQ(source->oneShots().size(), 1u);
  source->Stop();  // ends the one-shot too
  EXPECT_TRUE(source->oneShots().empty());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsATemplateSourceAndDisablingStopsIt) {
  // The clip is set inside the builder, so it is already there when Instantiate starts the source
  // without a Play call.
  Prefab music("Garage Music", [this](GameObject& root) {
    auto* s = root.AddComponent<AudioSource>();
    s->clip = Clip(30.0f);
    s->loop = true;
  });
  GameObject* go = Instantiate(music, Vector3{}, Quaternion::identity(), nullptr);
  auto* source = go->GetComponent<AudioSource>();
  EXPECT_TRUE(source->isPlaying());
  go->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(AudioSource::Enabled().empty());
  // Cleared so that the message found below can only come from the Play call on the disabled
  // source.
  world.log().Clear();
  source->Play();  // a disabled source does not play
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(world.log().Contains("disabled audio source"));
}

TEST_F(AudioSourceTest, CapturedGainsFollowVolumeMixerAndListener) {
  AudioMixer& mixer = AudioMixer::Game();
  AudioSource* engine = MakeSource(Clip(5.0f), "Engine");
  engine->outputAudioMixerGroup = mixer.FindGroup("Effects");
  engine->volume = 0.5f;
  engine->Play();
  AudioListener::SetVolume(0.5f);
  mixer.SetFloat("sfxVolume", -40.0f);  // effects setting 0.5
  auto snapshot = AudioSystem::Capture();
  ASSERT_EQ(snapshot.voices.size(), 1u);
  // Source volume, listener volume and the group's linear gain multiply: -40 dB is 0.01, giving
  // 0.0025 in all.
  EXPECT_NEAR(snapshot.voices[0].gain, 0.5f * 0.5f * 0.01f, 1e-6f);

  mixer.SetFloat("sfxVolume", -80.0f);  // effects setting 0: the car is silent
  // A level at the floor keeps the voice in the snapshot with gain 0, whereas mute, tested below,
  // drops the voice altogether.
  EXPECT_EQ(AudioSystem::Capture().voices[0].gain, 0.0f);
  mixer.ClearFloat("sfxVolume");
  engine->mute = true;
  EXPECT_TRUE(AudioSystem::Capture().voices.empty());
}

TEST_F(AudioSourceTest, SpatialSourcesFadeWithDistanceAndPanToTheirSide) {
  GameObject::Create("Ear")->AddComponent<AudioListener>();
  AudioSource* source = MakeSource(Clip(5.0f), "Car");
  source->spatialBlend = 1.0f;
  source->minDistance = 2.0f;
  source->maxDistance = 50.0f;
  source->Play();
  struct Case {
    Vector3 position;
    float gain;
    float pan;
  };
  // Gain is minDistance / distance, with the distance held between 2 and 50. At 1 it is 2 / 2 = 1,
  // at 8 it is 2 / 8 = 0.25, and at 400 it stops at 2 / 50 = 0.04. Pan is -1 or 1 for a source
  // straight to one side and 0 for one straight ahead.
  for (const Case& c : {Case{{0, 0, 1}, 1.0f, 0.0f}, Case{{8, 0, 0}, 0.25f, 1.0f}, Case{{-8, 0, 0}, 0.25f, -1.0f},
                        Case{{0, 0, 400}, 2.0f / 50.0f, 0.0f}}) {
    source->transform().SetPosition(c.position);
    auto voice = AudioSystem::Capture().voices.at(0);
    EXPECT_NEAR(voice.gain, c.gain, 1e-5f) << c.position.x << "," << c.position.z;
    EXPECT_NEAR(voice.pan, c.pan, 1e-5f);
  }
  // The source is still 400 away here, so a gain of 1 shows that both the fade and its far limit
  // are gone.
  source->spatialBlend = 0.0f;  // 2D: distance no longer matters
  EXPECT_NEAR(AudioSystem::Capture().voices.at(0).gain, 1.0f, 1e-6f);
}

}  // namespace
}  // namespace kestrova
