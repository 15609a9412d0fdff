/*
 * Runs WAV bytes through AudioClip::FromWav and packaged files through AudioClip::Load, checking
 * the decoded clip or the reason for refusal. Most inputs come from WavBuilder, so each one
 * differs from a valid file in a chosen way. The last two tests read from the application's data
 * path, the first of them after pointing it at a temporary folder.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/device/application.h"
#include "platform/device/files.h"
#include "platform/log.h"
#include "tests/platform/audio/wav_builder.h"
#include "tests/platform/device/temp_folder.h"

namespace kestrova {
namespace {

using testing::WavBuilder;

TEST(AudioClipWav, SixteenBitMono) {
  auto bytes =
      WavBuilder().Riff().Format(1, 1, 22050, 16).Chunk("data", WavBuilder::Pcm16({0, 16384, -32768, 32767})).Build();
  auto load = AudioClip::FromWav(bytes, "valid");
  ASSERT_TRUE(load) << load.error;
  const AudioClip& clip = *load.clip;
  EXPECT_EQ(clip.name(), "valid");
  EXPECT_EQ(clip.channels(), 1);
  EXPECT_EQ(clip.frequency(), 22050);
  EXPECT_EQ(clip.samples(), 4);
  EXPECT_FLOAT_EQ(clip.length(), 4.0f / 22050.0f);
  // Samples are scaled by 1 / 32768: 16384 becomes 0.5 and -32768 becomes -1.
  EXPECT_FLOAT_EQ(clip.Sample(1, 0), 0.5f);
  EXPECT_FLOAT_EQ(clip.Sample(2, 0), -1.0f);
  // Valid frames are 0 to 3, and the single channel is 0. A read past either gives silence and not
  // an error.
  EXPECT_EQ(clip.Sample(4, 0), 0.0f);  // outside the clip
  EXPECT_EQ(clip.Sample(0, 1), 0.0f);
}

TEST(AudioClipWav, FloatStereoExtensibleAndUnknownChunks) {
  // The unknown chunk comes before the format and has an odd length, so the loader must skip its 3
  // bytes and the padding byte too. Missing the padding would put every later chunk one byte off.
  auto stereo = WavBuilder()
                    .Riff()
                    .Chunk("LIST", {1, 2, 3})
                    .Format(3, 2, 48000, 32)
                    .Chunk("data", WavBuilder::Float32({0.25f, -0.25f, 1.0f, -1.0f}))
                    .Build();
  auto load = AudioClip::FromWav(stereo, "engine");
  ASSERT_TRUE(load) << load.error;
  EXPECT_EQ(load.clip->channels(), 2);
  // samples() counts frames per channel: four floats in two channels make 2.
  EXPECT_EQ(load.clip->samples(), 2);
  EXPECT_FLOAT_EQ(load.clip->Sample(0, 1), -0.25f);

  // The outer format tag is the extensible one, so the loader has to take the real format, 1 for
  // PCM, from the extension.
  auto extensible =
      WavBuilder().Riff().Extensible(1, 1, 44100, 16).Chunk("data", WavBuilder::Pcm16({100, 200, 300})).Build();
  auto ext = AudioClip::FromWav(extensible, "ext");
  ASSERT_TRUE(ext) << ext.error;
  EXPECT_EQ(ext.clip->samples(), 3);
}

TEST(AudioClipWav, BadFilesAreReportedNotRead) {
  auto pcm = WavBuilder::Pcm16({1, 2, 3, 4});
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* error;
  };
  // Each case pairs its bytes with a fragment of the expected message, so a file refused for the
  // wrong reason fails as well. The size near 4 GiB is there for overflow: the data body starts at
  // byte 44, and 44 + 0xFFFFFFF0 in 32 bits wraps to 28, which would look like a place inside the
  // file. The last case holds 2 bytes where a 16-bit stereo frame needs 4.
  const Case cases[] = {
      {"empty", {}, "RIFF"},
      {"not riff", std::vector<std::uint8_t>(64, 'x'), "RIFF"},
      {"chunk longer than the file", WavBuilder().Riff().Format(1, 1, 8000, 16).Chunk("data", pcm, 1000000).Build(),
       "past the end"},
      {"chunk size near 4 GiB", WavBuilder().Riff().Format(1, 1, 8000, 16).Chunk("data", pcm, 0xFFFFFFF0u).Build(),
       "past the end"},
      {"eight-bit", WavBuilder().Riff().Format(1, 1, 8000, 8).Chunk("data", pcm).Build(), "unsupported"},
      {"float 64", WavBuilder().Riff().Format(3, 1, 8000, 64).Chunk("data", pcm).Build(), "unsupported"},
      {"three channels", WavBuilder().Riff().Format(1, 3, 8000, 16).Chunk("data", pcm).Build(), "mono and stereo"},
      {"no rate", WavBuilder().Riff().Format(1, 1, 0, 16).Chunk("data", pcm).Build(), "sample rate"},
      {"no format", WavBuilder().Riff().Chunk("data", pcm).Build(), "no format"},
      {"no data", WavBuilder().Riff().Format(1, 1, 8000, 16).Build(), "no data"},
      {"less than a frame", WavBuilder().Riff().Format(1, 2, 8000, 16).Chunk("data", {1, 2}).Build(), "no samples"},
  };
  for (const Case& c : cases) {
    auto load = AudioClip::FromWav(c.bytes, c.name);
    EXPECT_FALSE(load) << c.name;
    EXPECT_NE(load.error.find(c.error), std::string::npos) << c.name << ": " << load.error;
  }
}

TEST(AudioClipWav, PackagedClipsLoadByResourcePath) {
  testing::TempFolder folder;
  ASSERT_TRUE(Files::CreateDirectories(folder / "audio"));
  ASSERT_TRUE(Files::WriteAllBytes(
      folder / "audio/go.wav",
      WavBuilder().Riff().Format(1, 1, 8000, 16).Chunk("data", WavBuilder::Pcm16({1, 2})).Build()));
  ASSERT_TRUE(Files::WriteAllText(folder / "audio/broken.wav", "RIFF"));
  // Load resolves its paths against this process-wide setting, so it has to be set before the
  // first Load and is changed again at the end, before the folder goes away.
  Application::SetDataPath(folder.path());
  auto go = AudioClip::Load("audio/go.wav");
  ASSERT_TRUE(go) << go.error;
  // The clip's name is the file name without folder or extension.
  EXPECT_EQ(go.clip->name(), "go");
  // Capturing starts after the good load, so the two errors counted belong to the broken and the
  // missing file, one each.
  LogCapture log;
  EXPECT_FALSE(AudioClip::Load("audio/broken.wav"));
  EXPECT_FALSE(AudioClip::Load("audio/missing.wav"));
  EXPECT_EQ(log.CountAt(LogLevel::Error), 2);
  Application::SetDataPath("");
}

TEST(AudioClipWav, EveryShippedClipLoads) {
  std::error_code ec;
  int clips = 0;
  // With the error code passed in, a missing folder yields an empty range and not an exception.
  // The count then stays 0 and the test is skipped, not failed.
  for (const auto& entry : std::filesystem::directory_iterator(Application::dataPath() + "/audio", ec)) {
    if (entry.path().extension() != ".wav") continue;
    auto load = AudioClip::Load("audio/" + entry.path().filename().string());
    EXPECT_TRUE(load) << entry.path() << ": " << load.error;
    // The length is read only after a successful load, so one bad clip is reported and the loop
    // goes on to the rest.
    if (load) EXPECT_GT(load.clip->length(), 0.0f);
    ++clips;
  }
  if (clips == 0) GTEST_SKIP() << "no clips shipped in " << Application::dataPath() << "/audio";
}

}  // namespace
}  // namespace kestrova
