#pragma once
// Camera-like views of a target picture with the truth of where it lies: the picture placed
// in perspective (tilted, turned, at a chosen size) over a cluttered background, blurred and
// noisy. The tracker's tests and benchmarks are built on them.

#include <array>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/ar/camera_frame.h"

namespace kestrova::targetgen {

struct ViewSpec {
  float tiltDegrees = 0;                 // the picture turned away from the camera
  float tiltAxisDegrees = 0;             // the axis of that turn in the picture plane (0: its horizontal)
  float rollDegrees = 0;                 // turned in the image plane
  float heightFraction = 0.5f;           // the untilted picture's height over the frame height
  float centreX = 0.5f, centreY = 0.5f;  // where its centre falls, in frame fractions
  float blurSigma = 0;                   // pixels
  float noiseSigma = 0;                  // grey levels
  float contrast = 1, brightness = 0;
  std::uint64_t clutterSeed = 1;
};

struct SyntheticView {
  cv::Mat bgr;
  std::array<cv::Point2f, 4> corners{};  // the picture's corners in the frame (TargetPose order)
};

inline constexpr float kSyntheticFov = 45.0f;  // vertical, degrees; the tracker's default
inline constexpr int kFrameWidth = 640, kFrameHeight = 480;

// `target` may be empty: a frame of clutter alone.
SyntheticView RenderView(const cv::Mat& target, const ViewSpec& spec, int width = kFrameWidth,
                         int height = kFrameHeight);

// The views the benchmarks and tests score: easy (tilt up to 30 degrees, at least 40 % of
// the frame height, mild blur) and hard (tilt up to 50 degrees, down to 20 %, strong blur
// and noise). The same seed gives the same views.
std::vector<ViewSpec> EasyViews(int count, std::uint64_t seed);
std::vector<ViewSpec> HardViews(int count, std::uint64_t seed);

CameraFrame ToCameraFrame(const cv::Mat& bgr, int index = 0, double seconds = 0);

}  // namespace kestrova::targetgen
