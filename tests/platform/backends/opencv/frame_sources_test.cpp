/*
 * Opens pictures, folders, videos and cameras as frame sources and checks what reading them gives.
 * Failure can show at two points: opening returns null and fills `error`, or opening succeeds and
 * a later read returns Failed with the reason in `lastError()`. A folder differs from a single
 * file in that it skips what does not decode and ends normally. The fixture gives each test an
 * empty temporary folder in which it makes its own files.
 */
#include "platform/backends/opencv/frame_sources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "tests/platform/backends/opencv/hostile_files.h"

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
  // Writes a picture of one flat shade, in the format its extension names. With all three channels
  // equal, the grey plane of the frame must come out at about the same value, so `grey` also tells
  // which picture was read.
  std::string Picture(const std::string& name, int width, int height, int grey) {
    std::string path = (dir_ / name).string();
    cv::imwrite(path, cv::Mat(height, width, CV_8UC3, cv::Scalar(grey, grey, grey)));
    return path;
  }
  std::string Bytes(const std::string& name, const std::string& bytes) {
    return testing::WriteBytes((dir_ / name).string(), bytes);
  }
  fs::path dir_;
};

TEST_F(FrameSources, AFolderPlaysItsPicturesInNameOrderScaledToTheAnalysisSize) {
  // b is written before a, so reading a first shows that the names decide and not the order of
  // creation.
  Picture("pictures/b.png", 1280, 960, 200);
  Picture("pictures/a.jpg", 320, 240, 50);
  std::ofstream(dir_ / "pictures" / "notes.txt") << "not a picture";
  std::string error;
  auto source = OpenFrameSource((dir_ / "pictures").string(), false, error);
  ASSERT_TRUE(source) << error;
  CameraFrame frame;
  ASSERT_EQ(source->Read(frame), FrameRead::Frame);
  // A picture smaller than the analysis size is not enlarged, while the 1280 x 960 one below is
  // halved to 640 x 480.
  EXPECT_EQ(frame.width, 320);
  EXPECT_NEAR(frame.grey[0], 50, 2);
  ASSERT_EQ(source->Read(frame), FrameRead::Frame);
  EXPECT_EQ(frame.width, 640);
  EXPECT_EQ(frame.height, 480);
  EXPECT_EQ(frame.rgb.size(), 640u * 480 * 3);
  // Indices start at 0 and the text file takes none, so the second picture is 1.
  EXPECT_EQ(frame.index, 1);
  EXPECT_EQ(source->Read(frame), FrameRead::End);
}

// Files that declare more pixels than the scan will hold are refused from their header,
// before anything is decoded; none of them may take the program down.
TEST_F(FrameSources, PicturesDeclaringHugeSizesAreRefusedUnread) {
  // The width sits at byte 18 of a BMP, after "BM" and 16 more bytes, lowest byte first: 0x20 +
  // 0x4e * 256 = 32 + 19968 = 20000, and the height follows likewise. The pieces are built from
  // lists and counts because a plain literal would end at its first zero byte.
  const std::string bmp = std::string("BM") + std::string(16, '\0') + std::string{'\x20', '\x4e', 0, 0} +
                          std::string{'\x20', '\x4e', 0, 0} + std::string(30, '\0');
  // The first declares 1.6 billion pixels, above 2^30 = 1073741824. The second declares 32768 x
  // 32767 = 1073709056, just below it, and the last two 400 and 900 million, so these three have
  // to be refused by the source's own limit.
  const std::string paths[] = {
      Bytes("over-2-30.png", testing::HugePng(40000, 40000)),  // past the library's own limit: it throws
      Bytes("under-2-30.png", testing::HugePng(32768, 32767)),
      Bytes("wide.bmp", bmp),  // 20000 x 20000
      Bytes("wide.ppm", "P6\n# made by hand\n30000 30000\n255\n"),
  };
  for (const std::string& path : paths) {
    std::string error;
    auto source = OpenFrameSource(path, false, error);
    // Opening does not look at the declared size; the refusal comes with the first read.
    ASSERT_TRUE(source) << error;
    CameraFrame frame;
    EXPECT_EQ(source->Read(frame), FrameRead::Failed) << path;
    EXPECT_NE(source->lastError().find("does not decode"), std::string::npos) << source->lastError();
    EXPECT_NE(source->lastError().find("too large"), std::string::npos) << source->lastError();
  }
}

TEST_F(FrameSources, ALargeJpegIsDecodedReducedAndKeepsItsOwnSize) {
  cv::Mat big(3000, 4000, CV_8UC3, cv::Scalar(30, 120, 200));
  cv::rectangle(big, {1000, 1000}, {3000, 2000}, cv::Scalar(250, 250, 250), cv::FILLED);
  std::string path = (dir_ / "big.jpg").string();
  ASSERT_TRUE(cv::imwrite(path, big));
  std::string error;
  auto source = OpenFrameSource(path, false, error);
  ASSERT_TRUE(source);
  CameraFrame frame;
  ASSERT_EQ(source->Read(frame), FrameRead::Frame) << source->lastError();
  EXPECT_EQ(frame.width, 640);
  EXPECT_EQ(frame.height, 480);
  EXPECT_EQ(frame.sourceWidth, 4000);
  EXPECT_EQ(frame.sourceHeight, 3000);
  // Row 240, column 320 is the centre of the frame. At a scale of 4000 / 640 = 6.25 it maps to
  // (2000, 1500) in the file, inside the white rectangle; the background there would give a grey
  // of about 134.
  EXPECT_NEAR(frame.grey[240 * 640 + 320], 250, 3);
}

TEST_F(FrameSources, AFolderPassesOverPicturesThatDoNotDecode) {
  Picture("pictures/a.png", 320, 240, 40);
  Bytes("pictures/b.png", testing::HugePng(40000, 40000));
  Bytes("pictures/c.png", "not a picture at all");
  Picture("pictures/d.png", 320, 240, 160);
  std::string error;
  auto source = OpenFrameSource((dir_ / "pictures").string(), false, error);
  ASSERT_TRUE(source) << error;
  CameraFrame frame;
  ASSERT_EQ(source->Read(frame), FrameRead::Frame);
  EXPECT_NEAR(frame.grey[0], 40, 2);
  ASSERT_EQ(source->Read(frame), FrameRead::Frame) << source->lastError();
  EXPECT_NEAR(frame.grey[0], 160, 2);
  // Pictures that fail to decode still use up their index: a is 0, b and c are passed over as 1
  // and 2, and d is 3.
  EXPECT_EQ(frame.index, 3);
  EXPECT_EQ(source->Read(frame), FrameRead::End);
}

TEST_F(FrameSources, ACameraThatDoesNotOpenLeavesTheTerminalToTheGame) {
  ::testing::internal::CaptureStderr();
  std::string error;
  auto source = OpenFrameSource("camera:97", false, error);
  // Capture ends before the checks, so that their own failure messages are not swallowed with the
  // library's output.
  std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(source);
  EXPECT_EQ(error, "camera 97 does not open");
  EXPECT_EQ(printed.find("WARN"), std::string::npos) << printed;
}

// The second argument of OpenFrameSource makes the difference: without it a still gives one frame
// and then End, with it the same picture comes again on each read.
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
  // Repeats are numbered like new frames, so five reads end at index 4.
  EXPECT_EQ(frame.index, 4);
  EXPECT_GT(live->framesPerSecond(), 0);
}

TEST_F(FrameSources, AVideoPlaysToItsEnd) {
  std::string path = (dir_ / "clip.avi").string();
  {
    // The writer lives in its own block because its destructor finishes the file, which must be
    // complete before the source opens it.
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25, {320, 240});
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
  // The loop stops on any result but Frame, so the message is what tells a normal end from a read
  // that failed.
  EXPECT_EQ(source->lastError(), "the video ended");
}

TEST_F(FrameSources, BadSourcesSayWhy) {
  std::ofstream(dir_ / "broken.png") << "PNG? no";
  fs::create_directories(dir_ / "empty");
  struct Case {
    std::string spec;
    bool opens;
  };
  // An empty folder is refused on opening, whereas a file with unreadable content is found out on
  // the first read.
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
    if (!source) {
      EXPECT_FALSE(error.empty()) << c.spec;
      // There is no source to read from here; the error text has already been checked.
      continue;
    }
    CameraFrame frame;
    EXPECT_EQ(source->Read(frame), FrameRead::Failed);
    EXPECT_NE(source->lastError().find("does not decode"), std::string::npos);
  }
}

}  // namespace
}  // namespace kestrova::cvbackend
