/*
 * Checks how a text spec naming a folder, a picture, a video or a camera becomes a stream of
 * frames. OpenFrameSource returns null and fills the error text when it cannot open the spec;
 * otherwise the caller repeats Read until it gives something other than Frame, and lastError tells
 * why. The boolean argument asks for a live source, which keeps repeating a still picture instead
 * of ending.
 */
#include "platform/backends/opencv/frame_sources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

namespace kestrova::cvbackend {
namespace {

namespace fs = std::filesystem;

class FrameSources : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kestrova_sources_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "pictures");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Writes a picture of one flat grey, so any pixel can stand for the whole. The name may contain
  // a subfolder, which must exist because imwrite creates none. Note that cv::Mat takes the height
  // first.
  std::string Picture(const std::string& name, int width, int height, int grey) {
    std::string path = (dir_ / name).string();
    cv::imwrite(path, cv::Mat(height, width, CV_8UC3, cv::Scalar(grey, grey, grey)));
    return path;
  }
  fs::path dir_;
};

// The pictures are written in the order b, a, so reading a first proves sorting by name. The text
// file is skipped, or the third read would not be the end.
TEST_F(FrameSources, AFolderPlaysItsPicturesInNameOrderScaledToTheAnalysisSize) {
  Picture("pictures/b.png", 1280, 960, 200);
  Picture("pictures/a.jpg", 320, 240, 50);
  std::ofstream(dir_ / "pictures" / "notes.txt") << "not a picture";
  std::string error;
  auto source = OpenFrameSource((dir_ / "pictures").string(), false, error);
  ASSERT_TRUE(source) << error;
  CameraFrame frame;
  ASSERT_EQ(source->Read(frame), FrameRead::Frame);
  // A picture smaller than the analysis size keeps its size; only the 1280 x 960 one is reduced,
  // to 640 x 480.
  EXPECT_EQ(frame.width, 320);
  // JPEG is lossy, hence the tolerance of 2.
  EXPECT_NEAR(frame.grey[0], 50, 2);
  ASSERT_EQ(source->Read(frame), FrameRead::Frame);
  EXPECT_EQ(frame.width, 640);
  EXPECT_EQ(frame.height, 480);
  EXPECT_EQ(frame.rgb.size(), 640u * 480 * 3);
  // Frames count from 0, so the second has index 1.
  EXPECT_EQ(frame.index, 1);
  EXPECT_EQ(source->Read(frame), FrameRead::End);
}

TEST_F(FrameSources, ALiveStillPictureKeepsShowing) {
  std::string path = Picture("still.png", 640, 480, 90);
  std::string error;
  auto once = OpenFrameSource(path, false, error);
  auto live = OpenFrameSource(path, true, error);
  ASSERT_TRUE(once && live);
  CameraFrame frame;
  EXPECT_EQ(once->Read(frame), FrameRead::Frame);
  EXPECT_EQ(once->Read(frame), FrameRead::End);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(live->Read(frame), FrameRead::Frame);
  // Five reads give indices 0 to 4: the index rises although the picture stays the same.
  EXPECT_EQ(frame.index, 4);
  EXPECT_GT(live->framesPerSecond(), 0);
}

TEST_F(FrameSources, AVideoPlaysToItsEnd) {
  std::string path = (dir_ / "clip.avi").string();
  {
    // The writer lives in its own block because its destructor finishes the file, which must
    // happen before the source opens it.
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25, {320, 240});
    // Writing needs an encoder that some OpenCV builds lack; the test is then skipped, not failed.
    if (!writer.isOpened()) GTEST_SKIP() << "no video encoder in this OpenCV";
    for (int i = 0; i < 6; ++i) writer.write(cv::Mat(240, 320, CV_8UC3, cv::Scalar(i * 40, 0, 0)));
  }
  std::string error;
  auto source = OpenFrameSource(path, false, error);
  ASSERT_TRUE(source) << error;
  CameraFrame frame;
  int frames = 0;
  while (source->Read(frame) == FrameRead::Frame) ++frames;
  EXPECT_EQ(frames, 6);
  // An ordinary end leaves a text here as well, not only a fault.
  EXPECT_EQ(source->lastError(), "the video ended");
}

// A spec can fail at two moments: a missing file, an empty folder or a bad camera number gives no
// source, while a file that exists but holds no picture opens and fails on the first Read.
TEST_F(FrameSources, BadSourcesSayWhy) {
  std::ofstream(dir_ / "broken.png") << "PNG? no";
  fs::create_directories(dir_ / "empty");
  struct Case {
    std::string spec;
    bool opens;
  };
  const Case cases[] = {
      {(dir_ / "missing.png").string(), false},
      {(dir_ / "empty").string(), false},
      {"camera:x", false},
      {"camera:99", false},
      {(dir_ / "broken.png").string(), true},  // opens; the read fails
  };
  for (const Case& c : cases) {
    std::string error;
    auto source = OpenFrameSource(c.spec, false, error);
    EXPECT_EQ(source != nullptr, c.opens) << c.spec;
    // Without a source the reason is in the error argument; once one is open, it is in lastError.
    if (!source) {
      EXPECT_FALSE(error.empty()) << c.spec;
      continue;
    }
    CameraFrame frame;
    EXPECT_EQ(source->Read(frame), FrameRead::Failed);
    EXPECT_NE(source->lastError().find("does not decode"), std::string::npos);
  }
}

}  // namespace
}  // namespace kestrova::cvbackend
