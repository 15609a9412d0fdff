#pragma once
// Fitting a target's homography from matched points, and the sanity check of the quad it
// projects, which throws out fits that no real view of a flat picture could give.

#include <array>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

namespace kestrova::cvbackend {

struct FitRules {
  int maxIterations = 1000;     // RANSAC iterations, capped so a bad frame costs little
  double reprojectionPx = 4.0;  // inlier threshold in frame pixels
  int minInliers = 15;
  float minInlierRatio = 0.15f;
};

struct HomographyFit {
  cv::Matx33d homography;    // target pixels to frame pixels
  std::vector<int> inliers;  // indices into the point lists given
};

std::optional<HomographyFit> FitHomography(const std::vector<cv::Point2f>& targetPoints,
                                           const std::vector<cv::Point2f>& framePoints, const FitRules& rules);

std::array<cv::Point2f, 4> ProjectCorners(const cv::Matx33d& homography, int targetWidth, int targetHeight);

// Convex, wound like the picture (not mirrored), not tiny, not absurdly large, with no
// corner sharper than a steep view gives and opposite sides of comparable length.
bool QuadIsPlausible(const std::array<cv::Point2f, 4>& quad, int frameWidth, int frameHeight);

}  // namespace kestrova::cvbackend
