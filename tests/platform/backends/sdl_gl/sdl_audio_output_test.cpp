// Sound output: a device opens and pulls from the mixdown; no device leaves sound headless.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/backends/sdl_gl/sdl_audio_output.h"
#include "platform/log.h"

namespace kestrova {
namespace {

TEST(SdlAudioOutputTest, OpensTheDummyDeviceAndClosesCleanly) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioMixdown mixdown;
  SdlAudioOutput out;
  ASSERT_TRUE(out.Open(mixdown));
  EXPECT_GT(out.sampleRate(), 0);
  out.Close();
  unsetenv("SDL_AUDIODRIVER");
}

TEST(SdlAudioOutputTest, WithoutADeviceItSaysSoAndStaysSilent) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogCapture log;
  AudioMixdown mixdown;
  SdlAudioOutput out;
  EXPECT_FALSE(out.Open(mixdown));
  EXPECT_TRUE(log.Contains("No sound device"));
  unsetenv("SDL_AUDIODRIVER");
}

// A machine without a sound card: the sound library's own error lines stay out of the
// terminal, and the log says it once.
TEST(SdlAudioOutputTest, AMachineWithoutASoundCardIsToldOnceAndQuietly) {
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("AUDIODEV", "hw:97,0", 1);  // a card no machine has
  LogCapture log;
  AudioMixdown mixdown;
  SdlAudioOutput out;
  ::testing::internal::CaptureStderr();
  const bool opened = out.Open(mixdown);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  unsetenv("AUDIODEV");
  unsetenv("SDL_AUDIODRIVER");
  ASSERT_FALSE(opened);
  EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
  EXPECT_EQ(log.Count("No sound device"), 1);
}

}  // namespace
}  // namespace kestrova
