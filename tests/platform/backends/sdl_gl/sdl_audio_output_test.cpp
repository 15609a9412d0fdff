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

}  // namespace
}  // namespace kestrova
