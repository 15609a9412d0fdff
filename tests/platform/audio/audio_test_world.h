#pragma once
// A test world with the headless sound system added, and clips made in memory.

#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_system.h"
#include "tests/support/test_world.h"

namespace kestrova::testing {

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioListener::SetVolume(1.0f);
    AudioListener::SetPause(false);
    world.engine().AddSystem(&audio);
  }
  void TearDown() override {
    world.engine().RemoveSystem(&audio);
    AudioListener::SetPause(false);
    AudioListener::SetVolume(1.0f);
  }
  // A mono clip of `seconds` at 1 kHz, every sample `level`.
  static AudioClipPtr Clip(float seconds, float level = 0.5f, const char* name = "clip") {
    return std::make_shared<AudioClip>(name, 1, 1000,
                                       std::vector<float>(static_cast<std::size_t>(seconds * 1000), level));
  }

  TestWorld world;
  AudioSystem audio;
};

}  // namespace kestrova::testing
