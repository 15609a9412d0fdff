#pragma once
// ORB features: on a target picture once (many pyramid levels so both far and near views
// match, spread over the picture by keeping the strongest corners of each grid cell), and on
// each camera frame with the cheaper frame settings.

#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "platform/ar/target_database.h"

namespace kestrova::cvbackend {

struct TargetFeatureRules {
  int maxFeatures = 250;
  int pyramidLevels = 12;
  float scaleFactor = 1.2f;
  int gridColumns = 8, gridRows = 6;
  // Far views come out small and soft: features found on shrunk, blurred copies of the
  // picture (positions mapped back) match them far better than the sharp picture's.
  std::vector<float> softScales{0.6f, 0.45f, 0.33f, 0.25f, 0.18f};
  float softBlur = 1.2f;  // pixels of the shrunk copy
  int softFeatures = 70;  // per copy
  // Far views seen at a slant: shrunk copies squeezed along one axis by this factor (about a
  // 45-degree tilt), at the smaller soft scales.
  float slantSqueeze = 0.7f;
  std::vector<float> slantScales{0.33f, 0.22f};
  int slantFeatures = 60;  // per copy and axis
};

// The target's keypoints and descriptors from its picture (grey, 8 bits).
ImageTarget ExtractTargetFeatures(const cv::Mat& grey, const std::string& name, const TargetFeatureRules& rules = {});

struct FeatureQuality {
  int features = 0;
  float coverage = 0;  // share of the grid cells holding at least one feature, 0..1
  float spread = 0;    // standard deviation of the positions over the picture size, 0..~0.29
};
FeatureQuality MeasureQuality(const ImageTarget& target, int gridColumns = 8, int gridRows = 6);

class FrameFeatures {
 public:
  explicit FrameFeatures(int maxFeatures = 700, int pyramidLevels = 6, int fastThreshold = 15);
  void Detect(const cv::Mat& grey, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors,
              const cv::Mat& mask = {});

 private:
  cv::Ptr<cv::ORB> orb_;
};

}  // namespace kestrova::cvbackend
