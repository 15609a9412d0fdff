/*
 * Turns a text spec into a source of camera-like frames and brings every picture to one form:
 * packed RGB and grey planes within the analysis size, with an index and a time. OpenFrameSource
 * decides what the spec means and returns either a list of still pictures or a wrapped video
 * capture. Both kinds pass their pictures through ToFrame and then stamp index and seconds from
 * their own counter, not from a clock. Opening failures come back as null with a text in `error`;
 * later ones come from Read, with the text in lastError.
 */
#include "platform/backends/opencv/frame_sources.h"

#include <algorithm>
#include <filesystem>

#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "platform/backends/opencv/picture_reader.h"
#include "platform/log.h"

namespace kestrova::cvbackend {

namespace {

namespace fs = std::filesystem;

// Judges by extension alone, in any letter case, so "A.JPG" counts; whether the file decodes shows
// only in Read. The unsigned char parameter matters because tolower is undefined for negative
// values.
bool IsPicture(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp" || ext == ".pgm" || ext == ".ppm";
}

// Pixels of a video frame the scan opens: decoders hold several frames of this size.
constexpr long long kMaxVideoPixels = 3840LL * 2160;

// Fills the frame from a BGR (or grey) picture, scaled down to the analysis size.
void ToFrame(const cv::Mat& picture, int sourceWidth, int sourceHeight, CameraFrame& frame) {
  // Plain assignment to this Mat shares the caller's pixels without copying; the conversions and
  // the resize give it a buffer of its own.
  cv::Mat bgr;
  if (picture.channels() == 1)
    cv::cvtColor(picture, bgr, cv::COLOR_GRAY2BGR);
  else if (picture.channels() == 4)
    cv::cvtColor(picture, bgr, cv::COLOR_BGRA2BGR);
  else
    bgr = picture;
  // The 1.0 keeps small pictures from being enlarged, and one factor for both axes keeps the
  // shape: 1920x1080 gives min(1, 0.333, 0.444) and becomes 640x360.
  double scale = std::min({1.0, double(kMaxFrameWidth) / bgr.cols, double(kMaxFrameHeight) / bgr.rows});
  if (scale < 1.0) cv::resize(bgr, bgr, cv::Size(), scale, scale, cv::INTER_AREA);
  frame.width = bgr.cols;
  frame.height = bgr.rows;
  frame.sourceWidth = sourceWidth;
  frame.sourceHeight = sourceHeight;
  frame.rgb.resize(static_cast<std::size_t>(bgr.cols) * bgr.rows * 3);
  frame.grey.resize(static_cast<std::size_t>(bgr.cols) * bgr.rows);
  // These Mats are only headers over the frame's vectors. cvtColor writes into them in place
  // because size and type already match; with a mismatch it would allocate elsewhere and leave the
  // frame unfilled. The vectors must therefore be resized first.
  cv::Mat rgb(bgr.rows, bgr.cols, CV_8UC3, frame.rgb.data()), grey(bgr.rows, bgr.cols, CV_8U, frame.grey.data());
  cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
  cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
}

// Serves the files in the order given. next_ is both the position in the list and the frame index,
// so a skipped picture leaves a gap in index and time.
class PictureListSource : public FrameSource {
 public:
  PictureListSource(std::vector<fs::path> files, bool live, std::string description)
      : files_(std::move(files)), live_(live), description_(std::move(description)) {}
  FrameRead Read(CameraFrame& frame) override {
    // Live, a single picture stays in view as a still camera would show it.
    if (live_ && files_.size() == 1 && !still_.empty()) {
      frame = still_;
      // The index is taken before next_ advances on the following line, so both values describe
      // the same frame.
      frame.index = next_;
      frame.seconds = next_++ / framesPerSecond();
      return FrameRead::Frame;
    }
    // In a folder a picture that does not decode is passed over; alone it is the source.
    Picture picture;
    while (picture.bgr.empty()) {
      // Also reached when the remaining files all failed to decode; the last decoding error is
      // then replaced by this text.
      if (next_ >= static_cast<int>(files_.size())) {
        error_ = "no more pictures";
        return FrameRead::End;
      }
      picture = ReadPicture(files_[static_cast<std::size_t>(next_)].string(), kMaxFrameWidth, kMaxFrameHeight, error_);
      // next_ stays put here, so another Read tries the same file again.
      if (picture.bgr.empty() && files_.size() == 1) return FrameRead::Failed;
      if (picture.bgr.empty()) {
        Log::Warning("Skipping a picture: " + error_);
        ++next_;
      }
    }
    ToFrame(picture.bgr, picture.width, picture.height, frame);
    frame.index = next_;
    frame.seconds = next_++ / framesPerSecond();
    // Later reads reuse these pixels without touching the file and overwrite only index and
    // seconds.
    if (live_ && files_.size() == 1) still_ = frame;
    return FrameRead::Frame;
  }
  // Also the divisor that turns an index into seconds: index 30 lies at 2 s live and at 1 s
  // otherwise.
  double framesPerSecond() const override { return live_ ? 15.0 : 30.0; }
  bool SetFocusMode(FocusMode) override { return true; }
  std::string description() const override { return description_; }
  std::string lastError() const override { return error_; }

 private:
  std::vector<fs::path> files_;
  bool live_;
  std::string description_, error_;
  CameraFrame still_;
  int next_ = 0;
};

// Reads frames from a camera or a video file. The capture must already be open, since the
// constructor asks it for the frame rate.
class CaptureSource : public FrameSource {
 public:
  CaptureSource(std::unique_ptr<cv::VideoCapture> capture, bool camera, bool live, std::string description)
      : capture_(std::move(capture)), camera_(camera), live_(live), description_(std::move(description)) {
    fps_ = capture_->get(cv::CAP_PROP_FPS);
    // Written as a negated range so that NaN falls back to 30 as well, along with 0, negative
    // rates and 240 or more.
    if (!(fps_ > 0 && fps_ < 240)) fps_ = 30;
  }
  FrameRead Read(CameraFrame& frame) override {
    cv::Mat picture;
    // A failed read means different things: a camera should go on for ever, so it is a failure,
    // while for a video it is the normal end.
    if (!capture_->read(picture) || picture.empty()) {
      error_ = camera_ ? "the camera stopped giving frames (unplugged?)" : "the video ended";
      return camera_ ? FrameRead::Failed : FrameRead::End;
    }
    ToFrame(picture, picture.cols, picture.rows, frame);
    frame.index = index_;
    // Time follows from the frame count, not from arrival: at 25 frames a second index 50 is 2 s.
    frame.seconds = index_++ / fps_;
    return FrameRead::Frame;
  }
  // A camera sets its own pace; a video shown live plays at its frame rate.
  double framesPerSecond() const override { return camera_ || !live_ ? 0.0 : fps_; }
  // Returns whether the capture accepted the setting; with a video there is nothing to focus and
  // every mode is accepted.
  bool SetFocusMode(FocusMode mode) override {
    if (!camera_) return true;
    switch (mode) {
      case FocusMode::FOCUS_MODE_CONTINUOUSAUTO: return capture_->set(cv::CAP_PROP_AUTOFOCUS, 1);
      case FocusMode::FOCUS_MODE_INFINITY:
        // Autofocus goes off first, as it would otherwise move the lens away from the fixed
        // position; if that is refused, the position is not set.
        return capture_->set(cv::CAP_PROP_AUTOFOCUS, 0) && capture_->set(cv::CAP_PROP_FOCUS, 0);
      case FocusMode::FOCUS_MODE_NORMAL: return capture_->set(cv::CAP_PROP_AUTOFOCUS, 1);
      default: return false;
    }
  }
  std::string description() const override { return description_; }
  std::string lastError() const override { return error_; }

 private:
  std::unique_ptr<cv::VideoCapture> capture_;
  bool camera_, live_;
  std::string description_, error_;
  double fps_ = 30;
  int index_ = 0;
};

// The library's own warnings (a camera that does not open, a codec it lacks) would reach the
// player's terminal; every failure is reported in the game's words instead.
void QuietLibraryLog() {
  // The static initialiser runs once however many sources are opened. The log level it sets holds
  // for the whole process.
  static const bool quiet = [] {
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    return true;
  }();
  (void)quiet;
}

// A device path takes precedence over the index, which is used only when the path is empty.
std::unique_ptr<FrameSource> OpenCamera(const std::string& device, int index, bool live, std::string& error) {
  auto capture = std::make_unique<cv::VideoCapture>();
  bool opened = device.empty() ? capture->open(index, cv::CAP_V4L2) : capture->open(device, cv::CAP_V4L2);
  std::string name = device.empty() ? "camera " + std::to_string(index) : device;
  if (!opened || !capture->isOpened()) {
    error = name + " does not open";
    return nullptr;
  }
  // Only a request: the driver may settle on another size, and ToFrame scales larger frames down
  // anyway.
  capture->set(cv::CAP_PROP_FRAME_WIDTH, kMaxFrameWidth);
  capture->set(cv::CAP_PROP_FRAME_HEIGHT, kMaxFrameHeight);
  return std::make_unique<CaptureSource>(std::move(capture), true, live, name);
}

}  // namespace

// The spec is tried as a camera first, then as a folder, a picture and last a video. On null,
// `error` says why.
std::unique_ptr<FrameSource> OpenFrameSource(const std::string& spec, bool live, std::string& error) {
  QuietLibraryLog();
  if (spec.empty() || spec == "camera") return OpenCamera("", 0, live, error);
  if (spec.rfind("camera:", 0) == 0) {
    std::string digits = spec.substr(7);
    // Checked before stoi, which would throw on an empty text and read "1x" as 1. Three digits at
    // most keep the number within int: "camera:12" opens index 12.
    if (digits.empty() || digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) {
      error = "\"" + spec + "\" is not camera:N";
      return nullptr;
    }
    return OpenCamera("", std::stoi(digits), live, error);
  }
  // Has to come before the file tests, because a device node is not a regular file and would be
  // refused there.
  if (spec.rfind("/dev/video", 0) == 0) return OpenCamera(spec, 0, live, error);
  std::error_code ec;
  fs::path path(spec);
  if (fs::is_directory(path, ec)) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(path, ec))
      if (entry.is_regular_file() && IsPicture(entry.path())) files.push_back(entry.path());
    // Directory iteration has no set order. Sorting is by text, so "10.png" comes before "2.png";
    // numbered frames need leading zeros.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
      error = spec + " holds no pictures";
      return nullptr;
    }
    return std::make_unique<PictureListSource>(std::move(files), live, "pictures in " + spec);
  }
  if (!fs::is_regular_file(path, ec)) {
    error = spec + " is not a file, a folder or a camera";
    return nullptr;
  }
  if (IsPicture(path)) return std::make_unique<PictureListSource>(std::vector<fs::path>{path}, live, "picture " + spec);
  auto capture = std::make_unique<cv::VideoCapture>(spec, cv::CAP_ANY);
  if (!capture->isOpened()) {
    error = spec + " does not open as a video";
    return nullptr;
  }
  // Checked from the reported size, before any frame is read. The limit is on the product, not on
  // each side: 2160x3840 passes, while 4096x2160, with 8847360 pixels against 8294400, is refused.
  auto width = static_cast<long long>(capture->get(cv::CAP_PROP_FRAME_WIDTH)),
       height = static_cast<long long>(capture->get(cv::CAP_PROP_FRAME_HEIGHT));
  if (width * height > kMaxVideoPixels) {
    error = spec + " is too large a video to read (" + std::to_string(width) + "x" + std::to_string(height) +
            "; at most 3840x2160)";
    return nullptr;
  }
  return std::make_unique<CaptureSource>(std::move(capture), false, live, "video " + spec);
}

}  // namespace kestrova::cvbackend
