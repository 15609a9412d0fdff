/*
 * Fits the homography that carries target points to frame points and measures how far it can be
 * relied on. FitHomography finds a first model with RANSAC, refits it on its inliers and turns it
 * down if too few points agree, the error is too large or the points cover too little of the
 * target. CornerSpread then estimates how uncertain the projected corners are. ProjectCorners and
 * QuadIsPlausible are separate steps for the caller: the first gives the outline in the frame, the
 * second judges its shape.
 */
#include "platform/backends/opencv/homography_fit.h"

#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace kestrova::cvbackend {

namespace {

// Reprojection error in frame pixels. A point projected to infinity gets 1e9, so it fails any
// sensible inlier limit instead of dividing by zero.
double Gap(const cv::Matx33d& h, const cv::Point2f& from, const cv::Point2f& to) {
  cv::Vec3d p = h * cv::Vec3d(from.x, from.y, 1);
  if (std::abs(p[2]) < 1e-9) return 1e9;
  return std::hypot(p[0] / p[2] - to.x, p[1] / p[2] - to.y);
}

// Returns the standard deviation, in frame pixels, of the least certain target corner; 1e9 means
// it could not be estimated.
double CornerSpread(const cv::Matx33d& homography, const std::vector<cv::Point2f>& targetPoints,
                    const std::vector<cv::Point2f>& framePoints, const std::vector<int>& inliers, cv::Size target) {
  // Linearised least squares: the inliers' residuals give the noise of a point, the Jacobian
  // of their projections how much of it reaches each of the 8 parameters, and the corners'
  // Jacobians how much of that reaches the corners.
  if (inliers.size() < 5 || std::abs(homography(2, 2)) < 1e-12) return 1e9;
  // A homography is defined only up to scale; fixing its last entry at 1 leaves the eight
  // parameters estimated here.
  const cv::Matx33d h = homography * (1.0 / homography(2, 2));
  // Fills j with the derivatives of the projected u and v by those eight parameters, in row order.
  // It returns false where the point projects to infinity.
  auto rows = [&h](double x, double y, cv::Matx<double, 2, 8>& j) {
    double w = h(2, 0) * x + h(2, 1) * y + 1;
    if (std::abs(w) < 1e-9) return false;
    double u = (h(0, 0) * x + h(0, 1) * y + h(0, 2)) / w, v = (h(1, 0) * x + h(1, 1) * y + h(1, 2)) / w;
    j = cv::Matx<double, 2, 8>(x / w, y / w, 1 / w, 0, 0, 0, -u * x / w, -u * y / w,  //
                               0, 0, 0, x / w, y / w, 1 / w, -v * x / w, -v * y / w);
    return true;
  };
  cv::Matx<double, 8, 8> normal = cv::Matx<double, 8, 8>::zeros();
  double squares = 0;
  cv::Matx<double, 2, 8> j;
  for (int i : inliers) {
    const cv::Point2f& p = targetPoints[static_cast<std::size_t>(i)];
    if (!rows(p.x, p.y, j)) return 1e9;
    normal += j.t() * j;
    double gap = Gap(h, p, framePoints[static_cast<std::size_t>(i)]);
    squares += gap * gap;
  }
  cv::Matx<double, 8, 8> covariance;
  // With SVD, invert returns the ratio of the smallest to the largest singular value; 0 means the
  // inliers do not determine all eight parameters.
  if (cv::invert(normal, covariance, cv::DECOMP_SVD) <= 0) return 1e9;
  // The residual variance: each inlier gives two equations, and eight are used up by the
  // parameters. The minimum of 5 inliers leaves 10 - 8 = 2, so the divisor is never zero.
  covariance *= squares / static_cast<double>(2 * inliers.size() - 8);
  double worst = 0;
  const double corners[4][2] = {
      {0, 0}, {double(target.width), 0}, {double(target.width), double(target.height)}, {0, double(target.height)}};
  for (const auto& c : corners) {
    if (!rows(c[0], c[1], j)) return 1e9;
    cv::Matx22d spread = j * covariance * j.t();
    // The diagonal holds the variances in x and y: 4 and 5 give sqrt(9) = 3 px. The inner max
    // stops rounding from putting a negative number under the root.
    worst = std::max(worst, std::sqrt(std::max(0.0, spread(0, 0) + spread(1, 1))));
  }
  return worst;
}

}  // namespace

// The two point lists are parallel, pair i being targetPoints[i] and framePoints[i]. An empty
// `target` skips the coverage test and the corner estimate.
std::optional<HomographyFit> FitHomography(const std::vector<cv::Point2f>& targetPoints,
                                           const std::vector<cv::Point2f>& framePoints, const FitRules& rules,
                                           cv::Size target) {
  if (targetPoints.size() < static_cast<std::size_t>(rules.minInliers) || targetPoints.size() != framePoints.size())
    return std::nullopt;
  std::vector<unsigned char> mask;
  cv::Mat h =
      cv::findHomography(targetPoints, framePoints, cv::RANSAC, rules.reprojectionPx, mask, rules.maxIterations, 0.995);
  if (h.empty()) return std::nullopt;
  HomographyFit fit;
  fit.homography = cv::Matx33d(h);
  for (std::size_t i = 0; i < mask.size(); ++i)
    if (mask[i]) fit.inliers.push_back(static_cast<int>(i));
  // RANSAC's model comes from its best four points; a least-squares fit on all the inliers,
  // with the inliers taken again from it, settles the corners.
  for (int round = 0; round < 2 && static_cast<int>(fit.inliers.size()) >= rules.minInliers; ++round) {
    std::vector<cv::Point2f> from, to;
    for (int i : fit.inliers) {
      from.push_back(targetPoints[static_cast<std::size_t>(i)]);
      to.push_back(framePoints[static_cast<std::size_t>(i)]);
    }
    // Method 0 is plain least squares over every point passed, without outlier rejection, which is
    // why only the inliers go in.
    cv::Mat refined = cv::findHomography(from, to, 0);
    if (refined.empty()) break;
    fit.homography = cv::Matx33d(refined);
    fit.inliers.clear();
    // Runs over all pairs, not just the previous inliers, so points RANSAC left out can come back
    // and others can drop out.
    for (std::size_t i = 0; i < targetPoints.size(); ++i)
      if (Gap(fit.homography, targetPoints[i], framePoints[i]) < rules.reprojectionPx)
        fit.inliers.push_back(static_cast<int>(i));
  }
  // Both limits count: with a ratio of 0.25, 100 pairs need 25 inliers, even if minInliers is
  // lower.
  if (static_cast<int>(fit.inliers.size()) < rules.minInliers ||
      static_cast<float>(fit.inliers.size()) < rules.minInlierRatio * static_cast<float>(targetPoints.size()))
    return std::nullopt;
  double squares = 0;
  std::vector<cv::Point2f> on;
  for (int i : fit.inliers) {
    double gap =
        Gap(fit.homography, targetPoints[static_cast<std::size_t>(i)], framePoints[static_cast<std::size_t>(i)]);
    squares += gap * gap;
    on.push_back(targetPoints[static_cast<std::size_t>(i)]);
  }
  fit.rmsPx = std::sqrt(squares / static_cast<double>(fit.inliers.size()));
  if (fit.rmsPx > rules.maxRmsPx) return std::nullopt;
  // Coverage is the inliers' convex hull on the target over the target's area: a 200x150 hull on a
  // 400x300 target gives 0.25. Points crowded in one spot fit well there but say little about the
  // far corners.
  if (target.area() > 0) {
    std::vector<cv::Point2f> hull;
    cv::convexHull(on, hull);
    fit.coverage = static_cast<float>(cv::contourArea(hull) / target.area());
    if (fit.coverage < rules.minCoverage) return std::nullopt;
    fit.cornerSpreadPx = CornerSpread(fit.homography, targetPoints, framePoints, fit.inliers, target);
  }
  return fit;
}

// Corners come out in the order top left, top right, bottom right, bottom left of the target, the
// order QuadIsPlausible expects.
std::array<cv::Point2f, 4> ProjectCorners(const cv::Matx33d& h, int w, int ht) {
  const cv::Point2d src[4] = {{0, 0}, {double(w), 0}, {double(w), double(ht)}, {0, double(ht)}};
  std::array<cv::Point2f, 4> out;
  for (int i = 0; i < 4; ++i) {
    cv::Vec3d p = h * cv::Vec3d(src[i].x, src[i].y, 1);
    // Keeps the division finite; the corner then lands extremely far away.
    if (std::abs(p[2]) < 1e-9) p[2] = 1e-9;
    out[static_cast<std::size_t>(i)] = {static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2])};
  }
  return out;
}

bool QuadIsPlausible(const std::array<cv::Point2f, 4>& q, int frameWidth, int frameHeight) {
  // Corners go clockwise on screen (y down) like the picture's; a mirrored or twisted fit
  // changes the sign of some turn.
  double area = 0;
  double side[4];
  for (int i = 0; i < 4; ++i) {
    cv::Point2f a = q[static_cast<std::size_t>(i)], b = q[static_cast<std::size_t>((i + 1) % 4)],
                c = q[static_cast<std::size_t>((i + 2) % 4)];
    cv::Point2f e1 = b - a, e2 = c - b;
    // Cross product of consecutive edges, positive for a clockwise turn with y down: (10, 0) then
    // (0, 5) gives 50.
    double turn = e1.x * e2.y - e1.y * e2.x;
    side[i] = std::hypot(e1.x, e1.y);
    double len = side[i] * std::hypot(e2.x, e2.y);
    if (turn <= 0 || len <= 0) return false;
    // The corner angle at b: sin = turn / len; steeper than ~15 degrees is no real view.
    if (turn / len < 0.25) return false;
    // Shoelace sum, giving twice the area until it is halved after the loop.
    area += a.x * b.y - b.x * a.y;
  }
  area *= 0.5;
  double frameArea = static_cast<double>(frameWidth) * frameHeight;
  // In a 640x480 frame the outline must cover at least about 1229 square pixels. The upper limit
  // of four frames leaves room for a target seen so close that it reaches past the edges.
  if (area < 0.004 * frameArea || area > 4.0 * frameArea) return false;
  for (int i = 0; i < 2; ++i) {
    // Compares opposite sides, 200 against 40 being 5 and refused. The divisor cannot be zero, as
    // the loop above has already rejected sides without length.
    double r = side[i] / side[i + 2];
    if (r > 4 || r < 0.25) return false;
  }
  return true;
}

}  // namespace kestrova::cvbackend
