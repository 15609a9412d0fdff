/*
 * Feeds hand-made voices to the mixdown and compares the samples it produces with worked values.
 * Publish hands over a set of voices and Mix then fills an output block from them, moving each
 * voice on so that the next block continues. The last test runs the same path through the whole
 * sound system, with a backend that only records what it is given.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "tests/platform/audio/audio_test_world.h"

namespace kestrova {
namespace {

// Frame i holds (i + 1) / 100, so a sample's value tells which frame was read. At 100 Hz one frame
// lasts 0.01 s.
AudioClipPtr Ramp(int frames) {
  std::vector<float> data;
  for (int i = 0; i < frames; ++i) data.push_back(static_cast<float>(i + 1) / 100.0f);
  return std::make_shared<AudioClip>("ramp", 1, 100, data);
}

TEST(AudioMixdown, MixesVoicesWithGainPanAndClipping) {
  AudioMixdown mixdown;
  auto constant = std::make_shared<AudioClip>("c", 1, 100, std::vector<float>(100, 0.5f));
  mixdown.Publish(
      {{AudioVoice{constant, 0.0, 1.0f, 1.0f, 0.0f, false}, AudioVoice{constant, 0.0, 1.0f, 0.5f, 1.0f, false}}});
  // Filled with 9 so that the test fails if Mix adds to what is in the buffer instead of replacing
  // it.
  std::vector<float> out(8, 9.0f);
  mixdown.Mix(out.data(), 4, 2, 100);
  // Voice 1 centred at 0.5 both sides; voice 2 panned right: 0 left, 0.25 right.
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  // 0.5 from the centred voice plus 0.5 * 0.5 from the one panned right.
  EXPECT_FLOAT_EQ(out[1], 0.75f);

  mixdown.Publish({{AudioVoice{constant, 0.0, 1.0f, 3.0f, 0.0f, false}}});
  // 0.5 at gain 3 would be 1.5, beyond full scale.
  mixdown.Mix(out.data(), 4, 1, 100);
  EXPECT_FLOAT_EQ(out[0], 1.0f);  // clipped
}

TEST(AudioMixdown, ContinuesFromTheSnapshotAndEndsOrLoopsTheClip) {
  AudioMixdown mixdown;
  mixdown.Publish({{AudioVoice{Ramp(10), 0.05, 1.0f, 1.0f, 0.0f, false}}});  // starts at frame 5
  std::vector<float> out(8);
  // Reads frames 5, 6 and 7, which hold 0.06, 0.07 and 0.08. The following block has just frames 8
  // and 9 left before silence.
  mixdown.Mix(out.data(), 3, 1, 100);
  EXPECT_FLOAT_EQ(out[0], 0.06f);
  EXPECT_FLOAT_EQ(out[2], 0.08f);
  mixdown.Mix(out.data(), 4, 1, 100);  // the next block picks up where the last ended
  EXPECT_FLOAT_EQ(out[0], 0.09f);
  EXPECT_FLOAT_EQ(out[1], 0.10f);
  EXPECT_EQ(out[2], 0.0f);  // the clip ended

  // Starts at frame 8: 0.09 and 0.10 come out, then frame 0 again.
  mixdown.Publish({{AudioVoice{Ramp(10), 0.08, 1.0f, 1.0f, 0.0f, true}}});
  mixdown.Mix(out.data(), 4, 1, 100);
  EXPECT_FLOAT_EQ(out[1], 0.10f);
  EXPECT_FLOAT_EQ(out[2], 0.01f);  // looped to the start
}

TEST(AudioMixdown, ResamplesToTheDeviceRate) {
  AudioMixdown mixdown;
  mixdown.Publish({{AudioVoice{Ramp(10), 0.0, 1.0f, 1.0f, 0.0f, false}}});
  std::vector<float> out(4);
  // Each output sample moves half a clip frame, so the second lies midway between 0.01 and 0.02.
  mixdown.Mix(out.data(), 4, 1, 200);  // twice the clip's rate: halfway samples interpolate
  EXPECT_FLOAT_EQ(out[0], 0.01f);
  EXPECT_FLOAT_EQ(out[1], 0.015f);
  EXPECT_FLOAT_EQ(out[2], 0.02f);
}

// Keeps the mixdown pointer passed to Open without opening a device or pulling samples, so the
// test decides when Mix runs.
class RecordingBackend : public AudioBackend {
 public:
  bool Open(AudioMixdown& m) override {
    mixdown = &m;
    return true;
  }
  void Close() override { closed = true; }
  AudioMixdown* mixdown = nullptr;
  bool closed = false;
};

using AudioOutputTest = testing::AudioTest;

TEST_F(AudioOutputTest, AnAttachedBackendGetsTheFrameSnapshot) {
  RecordingBackend backend;
  ASSERT_TRUE(audio.AttachOutput(&backend));
  auto* source = GameObject::Create("S")->AddComponent<AudioSource>();
  source->clip = Clip(1.0f);
  source->Play();
  world.Step();
  ASSERT_EQ(backend.mixdown, &audio.mixdown());
  EXPECT_EQ(audio.mixdown().voiceCount(), 1u);
  std::vector<float> out(2);
  // The clip is 0.5 throughout, so neither the position after one step nor resampling from 1 kHz
  // to 48 kHz can change the expected sample.
  audio.mixdown().Mix(out.data(), 1, 2, 48000);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  audio.DetachOutput();
  EXPECT_TRUE(backend.closed);
}

}  // namespace
}  // namespace kestrova
