/*
 * Cars stand or drive on the flat test road in steps of 0.02 s, and the tests then read the state
 * of their audio sources: clip, pitch, volume, mixer group and queued one-shots. Scenes of type
 * SoundScene swap in generated clips before the first step, while plain DrivingScene tests let the
 * car find its clips in the data folder. The vehicle settings, the game mixer and the data path
 * are shared by the whole process. The scene resets the settings when it is built and destroyed,
 * but a test that changes the mixer or the data path has to put it back itself.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/audio.h"
#include "platform/device/application.h"
#include "platform/device/files.h"
#include "tests/platform/device/temp_folder.h"
#include "tests/platform/vehicle/vehicle_fixture.h"

namespace kestrova {
namespace {

using testing::DrivingScene;

// A driving scene with the headless sound system and in-memory clips.
struct SoundScene : DrivingScene {
  AudioSystem audio;
  SoundScene() {
    AudioListener::SetVolume(1.0f);
    world.engine().AddSystem(&audio);
  }
  // The engine holds a plain pointer to `audio`, a member that dies before the base class's world,
  // so it must be taken out here while both still exist.
  ~SoundScene() { world.engine().RemoveSystem(&audio); }
  static AudioClipPtr Clip(const char* name, float seconds = 1) {
    // The sample count follows the length: 0.5 s gives 4000 samples, all at the constant level
    // 0.25.
    return std::make_shared<AudioClip>(name, 1, 8000,
                                       std::vector<float>(static_cast<std::size_t>(seconds * 8000), 0.25f));
  }
  // A car whose sounds use the given clips instead of the data folder's.
  static CarController* Car(Vector3 at) {
    // The clips are assigned between creation and the first step, so callers must not step the
    // world before this returns.
    CarController* car = CreateCar(TuningForCar("default"), at);
    auto* sounds = car->GetComponent<CarSounds>();
    sounds->engineClip = Clip("engine");
    sounds->skidClip = Clip("skid");
    sounds->crashClip = Clip("crash", 0.5f);
    return car;
  }
};

TEST(CarSounds, EnginePlaysOnTheEffectsGroupAndItsPitchRisesWithTheRpm) {
  SoundScene s;
  // The road spans -3000 to 3000 and the car drives towards +z, so starting at -2900 leaves room
  // for a long full-throttle run.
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
  // 300 steps, or 6 s. Pitch is compared with the previous step, not with a fixed curve, so the
  // check holds across gear changes.
  for (int i = 0; i < 50 * 6; ++i) {
    s.Steps(1);
    const float rpm = car->engineRPM(), pitch = sounds->engineSource->pitch;
    // Changes of 1 rpm or less are not judged, since the pitch may barely move then.
    if (rpm > lastRpm + 1) EXPECT_GT(pitch, lastPitch) << i;
    if (rpm < lastRpm - 1) EXPECT_LT(pitch, lastPitch) << i;
    // Latched, because a later gear change may bring the pitch back down before the loop ends.
    rose = rose || pitch > idlePitch + 0.5f;
    lastRpm = rpm, lastPitch = pitch;
  }
  EXPECT_TRUE(rose);
  EXPECT_GT(sounds->engineSource->volume, idleVolume);
  EXPECT_LE(sounds->engineSource->pitch, sounds->maxEnginePitch);
  // The headless mix carries it at the effects level.
  AudioMixer::Game().SetFloat("sfxVolume", -80);
  // Without this flag the loop would also pass when no captured voice carries the engine clip.
  bool heard = false;
  for (const AudioVoice& v : AudioSystem::Capture().voices)
    if (v.clip == sounds->engineClip) {
      heard = true;
      EXPECT_LT(v.gain, 1e-3f);
    }
  EXPECT_TRUE(heard);
  // The game mixer outlives the scene, so the lowered level would carry over into later tests.
  AudioMixer::Game().ClearFloat("sfxVolume");
}

TEST(CarSounds, SourcesPlayThroughTheEffectsGroupTheSettingsName) {
  SoundScene s;
  AudioMixer mixer("Game");
  AudioMixerGroup& effects = mixer.AddGroup("SFX");
  // Has to come after the scene, whose constructor resets the settings.
  VehicleSettings::Get().effectsGroup = &effects;
  auto* sounds = SoundScene::Car({0, 0, 0})->GetComponent<CarSounds>();
  s.Steps(2);
  for (AudioSource* source : {sounds->engineSource.get(), sounds->skidSource.get(), sounds->crashSource.get()})
    EXPECT_EQ(source->outputAudioMixerGroup, &effects) << source->gameObject().name;
}

TEST(CarSounds, ACrashPlaysAOneShotScaledByTheImpact) {
  float volumes[2] = {};
  int k = 0;
  // Both throttles get a fresh scene, so the second car starts from rest with no earlier
  // one-shots.
  for (float throttle : {0.35f, 1.0f}) {
    SoundScene s;
    CarController* car = SoundScene::Car({0, 0, 0});
    GameObject* wall = GameObject::Create("Wall");
    // With a depth of 1 the near face stands at z = 24.5, and both cars have the same run-up, so
    // more throttle means a faster impact.
    wall->transform().SetPosition({0, 1, 25});
    wall->AddComponent<BoxCollider>()->size = {20, 2, 1};
    auto* sounds = car->GetComponent<CarSounds>();
    car->throttleInput = throttle;
    // The condition is tested before the first step too, when the source may not exist yet, hence
    // the null check. Until gives -1 if no crash sounds within 8 s.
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
  // Two seconds without input: the contact with the road as the car settles must stay below what
  // counts as a crash.
  s.Steps(100);
  EXPECT_TRUE(sounds->crashSource->oneShots().empty());
  EXPECT_FALSE(sounds->skidSource->isPlaying());
}

TEST(CarSounds, TyresSquealInAHandbrakeTurn) {
  SoundScene s;
  CarController* car = SoundScene::Car({0, 0, -2900});
  auto* sounds = car->GetComponent<CarSounds>();
  car->throttleInput = 1;
  // An assertion, because the slide below means nothing unless the car has reached this speed.
  ASSERT_GE(s.Until([&] { return car->speed() > 80; }, 20), 0);
  // Hard acceleration in a straight line has not set off the squeal, so the turn must be what
  // starts it.
  EXPECT_FALSE(sounds->skidSource->isPlaying());
  car->throttleInput = 0;
  car->steerInput = 1;
  car->handbrakeInput = 1;
  car->steerAssist = 0;
  EXPECT_GE(s.Until([&] { return sounds->skidSource && sounds->skidSource->isPlaying(); }, 3), 0);
  EXPECT_GT(sounds->skidSource->volume, 0);
}

TEST(CarSounds, AMissingClipIsReportedOnceAndLeavesTheCarSilent) {
  DrivingScene s;
  VehicleTuning t = TuningForCar("default");
  // The path given by the tuning itself is missing, so there is no further loop to fall back to
  // and the clip stays null.
  t.engineSound = "audio/no_such_engine_loop.wav";
  CarController* a = CreateCar(t, {0, 0, 0}, {}, "A");
  CarController* b = CreateCar(t, {10, 0, 0}, {}, "B");
  s.Steps(5);
  // Two cars ask for the same file, yet the log names it once.
  EXPECT_EQ(s.world.log().Count("audio/no_such_engine_loop.wav"), 1);
  for (CarController* car : {a, b}) {
    auto* sounds = car->GetComponent<CarSounds>();
    EXPECT_EQ(sounds->engineClip, nullptr);
    EXPECT_FALSE(sounds->engineSource->isPlaying());
  }
}

TEST(CarSounds, EachCarPlaysTheEngineLoopMadeForIt) {
  DrivingScene s;
  const struct {
    const char* code;
    const char* clip;
  } cases[] = {{"Q17", "engine_loop_q17"}, {"Q58", "engine_loop_q58"},   {"DRN", "engine_loop_drn"},
               {"KB2", "engine_loop_kb2"}, {"MIRO", "engine_loop_miro"}, {"RZ64", "engine_loop_rz64"},
               {"HL5", "engine_loop_hl5"}, {"default", "engine_loop"}};
  float x = 0;
  for (const auto& c : cases) {
    // `x` grows inside the call, placing the cars at 10, 20 and so on up to 80, so they don't
    // overlap in the shared scene.
    auto* sounds = CreateCar(TuningForCar(c.code), {x += 10, 0, 0}, {}, c.code)->GetComponent<CarSounds>();
    s.Steps(1);
    ASSERT_NE(sounds->engineClip, nullptr) << c.code;
    EXPECT_EQ(sounds->engineClip->name(), c.clip);
    EXPECT_TRUE(sounds->engineSource->isPlaying()) << c.code;
  }
  // Falling back to the shared loop logs an error, so a clean log also shows that no car did so.
  EXPECT_EQ(s.world.log().CountAt(LogLevel::Error), 0);
}

TEST(CarSounds, AMissingOrBrokenLoopOfACarFallsBackToTheSharedLoopWithAnError) {
  testing::TempFolder data;
  ASSERT_TRUE(Files::CreateDirectories(data / "audio"));
  std::filesystem::copy_file(std::string(KESTROVA_SOURCE_DATA_DIR) + "/audio/engine_loop.wav",
                             data / "audio/engine_loop.wav");
  // The file exists but ends after four bytes, so it fails on reading, unlike GONE, which has no
  // file at all.
  ASSERT_TRUE(Files::WriteAllText(data / "audio/engine_loop_broken.wav", "RIFF"));
  Application::SetDataPath(data.path());
  {
    // The inner block destroys the scene before the data path is reset and the temporary folder
    // goes away.
    DrivingScene s;
    float x = 0;
    // GONE comes twice to show that a second car with the same code adds no further error.
    for (const char* code : {"BROKEN", "GONE", "GONE"}) {
      VehicleTuning t = TuningForCar("default");
      // Only the code changes, and the loop's file name is derived from it in lower case: BROKEN
      // leads to engine_loop_broken.wav.
      t.carCode = code;
      auto* sounds = CreateCar(t, {x += 10, 0, 0}, {}, code)->GetComponent<CarSounds>();
      s.Steps(1);
      ASSERT_NE(sounds->engineClip, nullptr) << code;
      EXPECT_EQ(sounds->engineClip->name(), "engine_loop") << code;
      EXPECT_TRUE(sounds->engineSource->isPlaying()) << code;
    }
    // Each car's fault is told once, whatever the number of its cars on the track.
    EXPECT_EQ(s.world.log().Count("BROKEN has no engine loop of its own"), 1);
    EXPECT_EQ(s.world.log().Count("GONE has no engine loop of its own"), 1);
    EXPECT_EQ(s.world.log().Count("audio/engine_loop_broken.wav"), 1);
  }
  Application::SetDataPath("");
}

}  // namespace
}  // namespace kestrova
