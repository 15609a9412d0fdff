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
  // The support a pose needs to be shown. Points bunched in one corner of the target fit
  // there and swing the far corners anywhere; a loose fit puts every corner off.
  float minCoverage = 0.08f;  // share of the target's area inside the inliers' hull
  double maxRmsPx = 2.2;      // mean reprojection error of the inliers, frame pixels
};

struct HomographyFit {
  cv::Matx33d homography;    // target pixels to frame pixels
  std::vector<int> inliers;  // indices into the point lists given
  double rmsPx = 0;
  float coverage = 0;
  // How far, in frame pixels, the worst corner could be off given the inliers' residuals
  // and where they lie on the target (one standard deviation of the linearised fit).
  double cornerSpreadPx = 0;
};

// RANSAC, then refitted on its inliers (which are taken again from the refined fit), and
// refused when the support is weak. `target` is the target picture's size.
std::optional<HomographyFit> FitHomography(const std::vector<cv::Point2f>& targetPoints,
                                           const std::vector<cv::Point2f>& framePoints, const FitRules& rules,
                                           cv::Size target);

std::array<cv::Point2f, 4> ProjectCorners(const cv::Matx33d& homography, int targetWidth, int targetHeight);

// Convex, wound like the picture (not mirrored), not tiny, not absurdly large, with no
// corner sharper than a steep view gives and opposite sides of comparable length.
bool QuadIsPlausible(const std::array<cv::Point2f, 4>& quad, int frameWidth, int frameHeight);

}  // namespace kestrova::cvbackend
