/*
 * Runs cars on the flat test road with a headless audio system and reads back what their CarSounds
 * sources are doing. SoundScene adds the audio system to the driving scene and swaps small
 * in-memory clips into each car it makes. The tests then set inputs on the car, step the world and
 * look at pitch, volume, mixer group and one-shots. Settings and mixer levels are shared between
 * tests, so a level changed here has to be put back.
 */
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "tests/platform/vehicle/vehicle_fixture.h"

namespace kestrova {
namespace {

using testing::DrivingScene;

// A driving scene with the headless sound system and in-memory clips.
struct SoundScene : DrivingScene {
  // Registered with the engine by pointer, so the destructor removes it before this member and the
  // base's world are destroyed.
  AudioSystem audio;
  SoundScene() {
    // The listener volume is static, so an earlier test's value would otherwise carry over.
    AudioListener::SetVolume(1.0f);
    world.engine().AddSystem(&audio);
  }
  ~SoundScene() { world.engine().RemoveSystem(&audio); }
  static AudioClipPtr Clip(const char* name, float seconds = 1) {
    // One second makes 8000 samples, and the half-second crash clip 4000, all at a constant 0.25.
    return std::make_shared<AudioClip>(name, 1, 8000,
                                       std::vector<float>(static_cast<std::size_t>(seconds * 8000), 0.25f));
  }
  // A car whose sounds use the given clips instead of the data folder's.
  static CarController* Car(Vector3 at) {
    CarController* car = CreateCar(TuningForCar("default"), at);
    auto* sounds = car->GetComponent<CarSounds>();
    sounds->engineClip = Clip("engine");
    sounds->skidClip = Clip("skid");
    sounds->crashClip = Clip("crash", 0.5f);
    return car;
  }
};

// The car starts 100 m from the road's edge at z = -3000, which leaves it nearly the whole length
// to pull through the gears.
TEST(CarSounds, EnginePlaysOnTheEffectsGroupAndItsPitchRisesWithTheRpm) {
  SoundScene s;
  CarController* car = SoundScene::Car({0, 0, -2900});
  auto* sounds = car->GetComponent<CarSounds>();
  s.Steps(10);
  ASSERT_TRUE(sounds->engineSource);
  EXPECT_TRUE(sounds->engineSource->isPlaying());
  EXPECT_TRUE(sounds->engineSource->loop);
  EXPECT_EQ(sounds->engineSource->outputAudioMixerGroup, AudioMixer::Game().FindGroup("Effects"));
  EXPECT_EQ(sounds->skidSource->outputAudioMixerGroup, AudioMixer::Game().FindGroup("Effects"));
  const float idlePitch = sounds->engineSource->pitch;
  const float idleVolume = sounds->engineSource->volume;
  EXPECT_NEAR(idlePitch, sounds->idleEnginePitch, 0.05f);

  // Pitch follows the rpm through the gears: up while a gear pulls, down at each change.
  car->throttleInput = 1;
  float lastRpm = car->engineRPM(), lastPitch = idlePitch;
  bool rose = false;
  for (int i = 0; i < 50 * 6; ++i) {
    s.Steps(1);
    const float rpm = car->engineRPM(), pitch = sounds->engineSource->pitch;
    // Changes of 1 rpm or less between two steps are not checked, so jitter at a steady speed
    // cannot fail the test.
    if (rpm > lastRpm + 1) EXPECT_GT(pitch, lastPitch) << i;
    if (rpm < lastRpm - 1) EXPECT_LT(pitch, lastPitch) << i;
    rose = rose || pitch > idlePitch + 0.5f;
    lastRpm = rpm, lastPitch = pitch;
  }
  EXPECT_TRUE(rose);
  EXPECT_GT(sounds->engineSource->volume, idleVolume);
  EXPECT_LE(sounds->engineSource->pitch, sounds->maxEnginePitch);
  // The headless mix carries it at the effects level.
  AudioMixer::Game().SetFloat("sfxVolume", -80);
  bool heard = false;
  // No step runs after SetFloat, so the capture itself must reflect the new level. Read as
  // decibels, -80 is a factor of 0.0001, well below the 0.001 bound. The flag keeps the loop from
  // passing when no voice plays the engine clip.
  for (const AudioVoice& v : AudioSystem::Capture().voices)
    if (v.clip == sounds->engineClip) {
      heard = true;
      EXPECT_LT(v.gain, 1e-3f);
    }
  EXPECT_TRUE(heard);
  // The game mixer outlives the scene, and a level left at -80 would mute effects in later tests.
  AudioMixer::Game().ClearFloat("sfxVolume");
}

TEST(CarSounds, SourcesPlayThroughTheEffectsGroupTheSettingsName) {
  SoundScene s;
  AudioMixer mixer("Game");
  AudioMixerGroup& effects = mixer.AddGroup("SFX");
  // Set after the scene is built, because its constructor resets the settings, and before the car
  // is made.
  VehicleSettings::Get().effectsGroup = &effects;
  auto* sounds = SoundScene::Car({0, 0, 0})->GetComponent<CarSounds>();
  s.Steps(2);
  for (AudioSource* source : {sounds->engineSource.get(), sounds->skidSource.get(), sounds->crashSource.get()})
    EXPECT_EQ(source->outputAudioMixerGroup, &effects) << source->gameObject().name;
}

TEST(CarSounds, ACrashPlaysAOneShotScaledByTheImpact) {
  float volumes[2] = {};
  int k = 0;
  // Each throttle gets a fresh scene, with the gentle run first, so volumes[0] is the lighter hit.
  // The wall's near face is at z = 24.5.
  for (float throttle : {0.35f, 1.0f}) {
    SoundScene s;
    CarController* car = SoundScene::Car({0, 0, 0});
    GameObject* wall = GameObject::Create("Wall");
    wall->transform().SetPosition({0, 1, 25});
    wall->AddComponent<BoxCollider>()->size = {20, 2, 1};
    auto* sounds = car->GetComponent<CarSounds>();
    car->throttleInput = throttle;
    // Until checks its condition before every 0.02 s step, so it stops as soon as the first
    // one-shot appears, which is why exactly one is expected below.
    EXPECT_GE(s.Until([&] { return sounds->crashSource && !sounds->crashSource->oneShots().empty(); }, 8), 0)
        << throttle;
    ASSERT_EQ(sounds->crashSource->oneShots().size(), 1u);
    EXPECT_EQ(sounds->crashSource->oneShots()[0].clip, sounds->crashClip);
    volumes[k++] = sounds->crashSource->oneShots()[0].volumeScale;
    EXPECT_EQ(sounds->crashSource->outputAudioMixerGroup, AudioMixer::Game().FindGroup("Effects"));
  }
  EXPECT_GT(volumes[1], volumes[0]);  // the harder hit is the louder
}

TEST(CarSounds, SettlingOnTheGroundIsNoCrashAndNoSqueal) {
  SoundScene s;
  CarController* car = SoundScene::Car({0, 0, 0});
  auto* sounds = car->GetComponent<CarSounds>();
  // Two seconds of steps without any input, covering the time in which the wheels first take the
  // car's weight.
  s.Steps(100);
  EXPECT_TRUE(sounds->crashSource->oneShots().empty());
  EXPECT_FALSE(sounds->skidSource->isPlaying());
}

TEST(CarSounds, TyresSquealInAHandbrakeTurn) {
  SoundScene s;
  CarController* car = SoundScene::Car({0, 0, -2900});
  auto* sounds = car->GetComponent<CarSounds>();
  car->throttleInput = 1;
  ASSERT_GE(s.Until([&] { return car->speed() > 80; }, 20), 0);
  // Fast straight running must be silent, so the squeal found below comes from the turn.
  EXPECT_FALSE(sounds->skidSource->isPlaying());
  car->throttleInput = 0;
  car->steerInput = 1;
  car->handbrakeInput = 1;
  car->steerAssist = 0;
  EXPECT_GE(s.Until([&] { return sounds->skidSource && sounds->skidSource->isPlaying(); }, 3), 0);
  EXPECT_GT(sounds->skidSource->volume, 0);
}

TEST(CarSounds, AMissingClipIsReportedOnceAndLeavesTheCarSilent) {
  // The plain driving scene is used because SoundScene::Car would replace the clips, and the
  // tuning's own path has to be the one that fails.
  DrivingScene s;
  VehicleTuning t = TuningForCar("default");
  t.engineSound = "audio/no_such_engine_loop.wav";
  CarController* a = CreateCar(t, {0, 0, 0}, {}, "A");
  CarController* b = CreateCar(t, {10, 0, 0}, {}, "B");
  s.Steps(5);
  // Two cars share the bad path over five steps, so a single entry shows that the report repeats
  // neither per car nor per step.
  EXPECT_EQ(s.world.log().Count("audio/no_such_engine_loop.wav"), 1);
  for (CarController* car : {a, b}) {
    auto* sounds = car->GetComponent<CarSounds>();
    EXPECT_EQ(sounds->engineClip, nullptr);
    EXPECT_FALSE(sounds->engineSource->isPlaying());
  }
}

}  // namespace
}  // namespace kestrova
