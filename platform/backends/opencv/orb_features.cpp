/*
 * Turns pictures into ORB keypoints with binary descriptors. ExtractTargetFeatures picks
 * well-spread corners from the sharp picture, then adds features from shrunk, blurred and squeezed
 * copies, with positions mapped back to full-picture pixels. MeasureQuality judges such a target
 * by how widely its points lie, and FrameFeatures runs one reusable detector on camera frames.
 * Keypoint i and descriptor row i must stay paired throughout.
 */
#include "platform/backends/opencv/orb_features.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace kestrova::cvbackend {

ImageTarget ExtractTargetFeatures(const cv::Mat& grey, const std::string& name, const TargetFeatureRules& rules) {
  // Asks for eight times the wanted count (2000 for the default 250), so that the grid selection
  // below has a surplus to choose from.
  auto orb = cv::ORB::create(rules.maxFeatures * 8, rules.scaleFactor, rules.pyramidLevels, 31, 0, 2,
                             cv::ORB::HARRIS_SCORE, 31, 12);
  std::vector<cv::KeyPoint> all;
  orb->detect(grey, all);
  // Buckets by grid cell and by band of pyramid levels, strongest first in each, then
  // round-robin over the buckets: every part of the picture and every viewing distance
  // contributes before any bucket gives a second helping.
  constexpr int kBands = 4;
  int cells = rules.gridColumns * rules.gridRows;
  // Rounds up so that four bands cover all levels: 12 levels give 3 a band, and octave 7 falls in
  // band 2.
  int levelsPerBand = std::max(1, (rules.pyramidLevels + kBands - 1) / kBands);
  std::vector<std::vector<cv::KeyPoint>> buckets(static_cast<std::size_t>(cells * kBands));
  for (const cv::KeyPoint& k : all) {
    // The clamp keeps the index inside the grid. In a picture 640 wide with 8 columns, x = 200
    // gives 2.5 and so column 2.
    int cx = std::clamp(static_cast<int>(k.pt.x * rules.gridColumns / grey.cols), 0, rules.gridColumns - 1);
    int cy = std::clamp(static_cast<int>(k.pt.y * rules.gridRows / grey.rows), 0, rules.gridRows - 1);
    int band = std::clamp(k.octave / levelsPerBand, 0, kBands - 1);
    // Bands are the outer index. With an 8 by 6 grid, band 2, row 1, column 3 is bucket 2 * 48 + 8
    // + 3 = 107.
    buckets[static_cast<std::size_t>(band * cells + cy * rules.gridColumns + cx)].push_back(k);
  }
  for (auto& bucket : buckets)
    std::stable_sort(bucket.begin(), bucket.end(),
                     [](const cv::KeyPoint& a, const cv::KeyPoint& b) { return a.response > b.response; });
  std::vector<cv::KeyPoint> chosen;
  // Round n takes the n-th strongest corner of each bucket that still has one. It ends at
  // maxFeatures, or when a whole round finds nothing.
  for (std::size_t round = 0; static_cast<int>(chosen.size()) < rules.maxFeatures; ++round) {
    bool any = false;
    for (auto& bucket : buckets) {
      if (round >= bucket.size()) continue;
      any = true;
      chosen.push_back(bucket[round]);
      if (static_cast<int>(chosen.size()) == rules.maxFeatures) break;
    }
    if (!any) break;
  }
  cv::Mat descriptors;
  // compute edits chosen in place and may drop points too near the border, so only the list as it
  // stands afterwards matches the descriptor rows.
  orb->compute(grey, chosen, descriptors);
  ImageTarget target;
  target.name = name;
  target.imageWidth = grey.cols;
  target.imageHeight = grey.rows;
  auto keep = [&target](const std::vector<cv::KeyPoint>& points, const cv::Mat& d, float scaleX, float scaleY) {
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
      const cv::KeyPoint& k = points[static_cast<std::size_t>(i)];
      // Dividing by the copy's scale restores picture pixels: x = 50 on a quarter-size copy
      // becomes 200. The octave stays that of the copy's own pyramid.
      target.keypoints.push_back(
          {k.pt.x / scaleX, k.pt.y / scaleY, k.size / std::min(scaleX, scaleY), k.angle, k.response, k.octave});
      target.descriptors.insert(target.descriptors.end(), d.ptr(i), d.ptr(i) + kDescriptorBytes);
    }
  };
  keep(chosen, descriptors, 1.0f, 1.0f);
  auto soft = [&](float scaleX, float scaleY, int features) {
    cv::Mat copy;
    cv::resize(grey, copy, cv::Size(), scaleX, scaleY, cv::INTER_AREA);
    cv::GaussianBlur(copy, copy, {0, 0}, rules.softBlur);
    // Blur weakens corners, so the FAST threshold is 8 here against 12 for the sharp picture.
    auto small = cv::ORB::create(features, rules.scaleFactor, 3, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 8);
    std::vector<cv::KeyPoint> points;
    cv::Mat d;
    small->detectAndCompute(copy, cv::noArray(), points, d);
    keep(points, d, scaleX, scaleY);
  };
  // With the default rules a target holds at most 250 + 5 * 70 + 4 * 60 = 840 features.
  for (float scale : rules.softScales) soft(scale, scale, rules.softFeatures);
  for (float scale : rules.slantScales) {
    // Each scale gives two copies, one squeezed per axis: 0.33 yields 0.231 by 0.33, then the
    // reverse.
    soft(scale * rules.slantSqueeze, scale, rules.slantFeatures);
    soft(scale, scale * rules.slantSqueeze, rules.slantFeatures);
  }
  return target;
}

FeatureQuality MeasureQuality(const ImageTarget& target, int gridColumns, int gridRows) {
  FeatureQuality q;
  q.features = static_cast<int>(target.keypoints.size());
  // Returning here leaves coverage and spread at zero and avoids dividing by zero below.
  if (q.features == 0 || target.imageWidth <= 0 || target.imageHeight <= 0) return q;
  std::vector<bool> used(static_cast<std::size_t>(gridColumns * gridRows), false);
  double mx = 0, my = 0;
  for (const TargetKeypoint& k : target.keypoints) {
    double u = k.x / target.imageWidth, v = k.y / target.imageHeight;
    mx += u;
    my += v;
    int cx = std::clamp(static_cast<int>(u * gridColumns), 0, gridColumns - 1);
    int cy = std::clamp(static_cast<int>(v * gridRows), 0, gridRows - 1);
    used[static_cast<std::size_t>(cy * gridColumns + cx)] = true;
  }
  mx /= q.features;
  my /= q.features;
  double var = 0;
  for (const TargetKeypoint& k : target.keypoints) {
    double du = k.x / target.imageWidth - mx, dv = k.y / target.imageHeight - my;
    var += (du * du + dv * dv) / 2;
  }
  // The variance is the mean of both axes. Points spread evenly over the picture give sqrt(1/12),
  // about 0.29; points all in one spot give 0.
  q.spread = static_cast<float>(std::sqrt(var / q.features));
  q.coverage = static_cast<float>(std::count(used.begin(), used.end(), true)) / static_cast<float>(used.size());
  return q;
}

FrameFeatures::FrameFeatures(int maxFeatures, int pyramidLevels, int fastThreshold)
    : orb_(cv::ORB::create(maxFeatures, 1.2f, pyramidLevels, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, fastThreshold)) {}

void FrameFeatures::Detect(const cv::Mat& grey, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors,
                           const cv::Mat& mask) {
  // An empty mask, the default, searches the whole frame.
  orb_->detectAndCompute(grey, mask, keypoints, descriptors);
}

}  // namespace kestrova::cvbackend
