#pragma once
// Finds and follows the database's targets in camera frames. A full search matches the
// frame's ORB features against every target's, fits a homography per target and checks the
// quad. A found target is then followed cheaply: its inlier points are tracked with
// pyramidal optical flow and the homography refitted, with a full search only every few
// frames (for other targets coming into view) or when too few points survive.

#include <array>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/ar/scan_pipeline.h"
#include "platform/backends/opencv/binary_matcher.h"
#include "platform/backends/opencv/guided_matching.h"
#include "platform/backends/opencv/homography_fit.h"
#include "platform/backends/opencv/orb_features.h"

namespace kestrova::cvbackend {

struct DetectorRules {
  int frameFeatures = 800;
  int frameLevels = 4;  // the targets' own pyramids cover the far views
  int frameFastThreshold = 12;
  MatchRules match;
  FitRules detectFit;
  FitRules trackFit{100, 3.0, 12, 0.5f};
  GuidedRules guided;
  FitRules refineFit{50, 3.0, 15, 0.3f};  // the fit on the guided matches
  // Largest uncertainty of a corner of the searched pose, from its inliers' spread and
  // residuals, for the pose to be shown.
  double maxCornerSpreadPx = 3.5;
  // Features looked for again inside a pose's quad when its corners are too loose.
  int rescueFeatures = 1000;
  int rescueFastThreshold = 6;
  int minTrackedPoints = 40;  // fewer surviving points: search in full at the next frame
  int maxTrackedPoints = 100;
  int targetsPerSearch = 2;    // targets with the most matches that a search fits
  int searchEvery = 10;        // frames between full searches while something is followed
  float maxFlowError = 1.0f;   // pixels a followed point may miss by when flowed back
  float refreshPixels = 2.5f;  // mean corner gap beyond which a search replaces the followed pose
  float rekeyPixels = 4.0f;    // mean corner travel since the key frame beyond which the frame becomes the key
};

class ImageTargetDetector : public FrameAnalyzer {
 public:
  explicit ImageTargetDetector(const TargetDatabase& database, DetectorRules rules = {});
  std::vector<TargetObservation> Analyze(const CameraFrame& frame) override;
  void Reset() override;

  // The grey frame as an OpenCV matrix (no copy).
  static cv::Mat GreyView(const CameraFrame& frame);

 private:
  struct Target {
    int width = 0, height = 0;
    std::vector<cv::Point2f> points;  // keypoint positions on the target picture
  };
  struct Followed {
    bool active = false;
    std::vector<cv::Point2f> targetPoints, framePoints;
    // Where the points were found by a search: each frame's points are flowed from there
    // (starting from where the last pose puts them), so errors never add up frame to frame.
    std::vector<cv::Mat> keyPyramid;
    std::vector<cv::Point2f> keyPoints;
    std::array<Vector2, 4> keyCorners{};
    cv::Matx33d homography;
  };
  static void Rekey(Followed& f, const std::vector<cv::Mat>& pyramid, const std::array<Vector2, 4>& corners);
  // `pyramid` is built when first needed.
  void Search(const cv::Mat& grey, std::vector<cv::Mat>& pyramid, std::vector<TargetObservation>& out);
  void Refine(int target, const PackedDescriptors& query, const std::vector<cv::Point2f>& queryPoints, cv::Size frame,
              HomographyFit& fit, std::vector<cv::Point2f>& targetPts, std::vector<cv::Point2f>& framePts) const;
  bool Rescue(int target, const cv::Mat& grey, HomographyFit& fit, std::vector<cv::Point2f>& targetPts,
              std::vector<cv::Point2f>& framePts);
  bool Follow(int target, const std::vector<cv::Mat>& pyramid, int width, int height, TargetObservation& out);
  TargetObservation Observe(int target, const cv::Matx33d& h, int inliers, bool tracked) const;

  DetectorRules rules_;
  FrameFeatures features_, rescueFeatures_;
  std::vector<Target> targets_;
  PackedDescriptors trainDescriptors_;
  std::vector<int> trainTarget_, trainPoint_;  // per train row: its target and keypoint
  std::vector<int> trainStart_;                // per target: its first train row
  std::vector<Followed> followed_;
  cv::Ptr<cv::CLAHE> equalizer_;
  cv::Mat equalized_;
  int framesSinceSearch_ = 0;
};

}  // namespace kestrova::cvbackend
