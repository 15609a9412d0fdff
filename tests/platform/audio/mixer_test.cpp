/*
 * Checks the decibel conversions first, then the mixer levels built on them. Levels are set by
 * exposed name in decibels, and a group's effective gain is the linear product of its own level
 * and those of its parents. The game mixer is a shared instance, so the test that uses it clears
 * what it sets.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/decibels.h"

namespace kestrova {
namespace {

TEST(Decibels, ToLinearAndBack) {
  EXPECT_FLOAT_EQ(Decibels::ToLinear(0.0f), 1.0f);
  EXPECT_NEAR(Decibels::ToLinear(-6.0206f), 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(Decibels::ToLinear(-40.0f), 0.01f);
  EXPECT_FLOAT_EQ(Decibels::ToLinear(20.0f), 10.0f);
  EXPECT_EQ(Decibels::ToLinear(-80.0f), 0.0f);  // the floor is silence, not 0.0001
  EXPECT_EQ(Decibels::ToLinear(-200.0f), 0.0f);
  // NaN fails every ordered comparison, so it needs its own check to end as silence and not spread
  // into the mix.
  EXPECT_EQ(Decibels::ToLinear(std::nanf("")), 0.0f);
  EXPECT_FLOAT_EQ(Decibels::FromLinear(1.0f), 0.0f);
  EXPECT_FLOAT_EQ(Decibels::FromLinear(0.01f), -40.0f);
  EXPECT_EQ(Decibels::FromLinear(0.0f), -80.0f);
  // 20 * log10(1e-9) is -180, which is raised to the -80 floor.
  EXPECT_EQ(Decibels::FromLinear(1e-9f), -80.0f);
}

TEST(AudioMixer, TheGameMixerExposesMusicAndEffectsLevels) {
  AudioMixer& mixer = AudioMixer::Game();
  AudioMixerGroup* music = mixer.FindGroup("Music");
  AudioMixerGroup* effects = mixer.FindGroup("Effects");
  ASSERT_TRUE(music && effects);
  EXPECT_EQ(music->parent(), &mixer.master());
  EXPECT_EQ(&effects->audioMixer(), &mixer);

  EXPECT_TRUE(mixer.SetFloat("musicVolume", -40.0f));
  float dB = 1.0f;
  EXPECT_TRUE(mixer.GetFloat("musicVolume", dB));
  EXPECT_EQ(dB, -40.0f);
  EXPECT_FLOAT_EQ(music->EffectiveGain(), 0.01f);
  EXPECT_TRUE(mixer.SetFloat("sfxVolume", -80.0f));
  EXPECT_EQ(effects->EffectiveGain(), 0.0f);
  EXPECT_TRUE(mixer.ClearFloat("musicVolume"));
  EXPECT_TRUE(mixer.ClearFloat("sfxVolume"));
  EXPECT_FLOAT_EQ(music->EffectiveGain(), 1.0f);

  // A value no level was given here, so finding it again after the failed GetFloat proves that the
  // output argument was left alone.
  dB = 7.0f;
  EXPECT_FALSE(mixer.SetFloat("masterVolumeTypo", 0.0f));
  EXPECT_FALSE(mixer.GetFloat("masterVolumeTypo", dB));
  EXPECT_EQ(dB, 7.0f);
}

TEST(AudioMixer, LevelsAreClampedAndMultiplyDownTheTree) {
  AudioMixer mixer("Test");
  // Effects is added without a parent and ends up below the master, so Cars sits two levels down.
  // With -20 dB on master and on Cars, and Effects untouched, the gain is 0.1 * 1 * 0.1 = 0.01.
  AudioMixerGroup& cars = mixer.AddGroup("Cars", &mixer.AddGroup("Effects"));
  mixer.ExposeLevel("master", mixer.master());
  mixer.ExposeLevel("cars", cars);
  mixer.SetFloat("master", -20.0f);
  mixer.SetFloat("cars", -20.0f);
  EXPECT_FLOAT_EQ(cars.EffectiveGain(), 0.01f);
  float dB;
  // Out-of-range levels are stored clamped to -80..20 and not refused, as reading them back shows.
  mixer.SetFloat("cars", -500.0f);
  mixer.GetFloat("cars", dB);
  EXPECT_EQ(dB, -80.0f);
  mixer.SetFloat("cars", 99.0f);
  mixer.GetFloat("cars", dB);
  EXPECT_EQ(dB, 20.0f);
}

}  // namespace
}  // namespace kestrova
