#pragma once
// A second, independent maker of test pictures for the tracker, unlike synthetic_views: its
// own targets (printed-looking pages of text, stripes and blobs), a desk-like background,
// poses drawn as free quads, and a simulated print and photograph (paper and ink, uneven
// light, a hand over part of the target, motion blur, sensor noise and JPEG). The tracker is
// tuned on neither its targets nor its views, so scores on them say how it does on pictures
// it was not made for.

#include <array>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

namespace kestrova::targetgen {

enum class Light { Even, Ramp, Spot, TwoSpots };

struct PhotoSpec {
  float size = 0.5f;  // the target's longer side over the frame's height
  float turn = 0;     // degrees in the image plane
  float skew = 0.1f;  // how far each corner may stray, as a share of the size
  float centreX = 0.5f, centreY = 0.5f;
  float blur = 0.5f;     // focus, pixels
  float motion = 0;      // motion blur length, pixels
  float noise = 2;       // sensor grain, grey levels
  int jpegQuality = 90;  // 0: no JPEG round trip
  Light light = Light::Even;
  float occlusion = 0;      // share of the target hidden by a hand, 0..0.5
  std::uint64_t seed = 1;   // background, corner stray, light, hand
  std::uint64_t grain = 0;  // the sensor noise, fresh in every frame of a sequence
};

struct PhotoView {
  cv::Mat bgr;
  std::array<cv::Point2f, 4> corners{};  // the target's corners, clockwise from its top left
};

// A target page of its own kind, 800 x 560.
cv::Mat MakeInkTarget(std::uint64_t seed);

// The target photographed as `shot` describes it, in a frame of `width` x `height` (or over
// `background`, resized to the frame, when given).
PhotoView Photograph(const cv::Mat& target, const PhotoSpec& shot, int width = 640, int height = 480,
                     const cv::Mat& background = {});

// The light falling unevenly on a whole picture (a real photograph too).
void Relight(cv::Mat& bgr, Light light, std::uint64_t seed);

// Still pictures: easy (large, mild) or hard (small, blurred, noisy, steep); seeded.
std::vector<PhotoSpec> PhotoStills(int count, bool hard, std::uint64_t seed);

// A hand-held sequence from `start`: held still (only the sensor's grain and the JPEG change
// from frame to frame) or turning and drifting slowly.
std::vector<PhotoSpec> PhotoSequence(const PhotoSpec& start, int frames, bool moving);

}  // namespace kestrova::targetgen
