#include "platform/backends/opencv/image_target_detector.h"

#include <algorithm>

#include <opencv2/video/tracking.hpp>

namespace kestrova::cvbackend {

namespace {
const cv::Size kFlowWindow(21, 21);
constexpr int kFlowLevels = 3;
}  // namespace

ImageTargetDetector::ImageTargetDetector(const TargetDatabase& database, DetectorRules rules)
    : rules_(rules), features_(rules.frameFeatures, rules.frameLevels, rules.frameFastThreshold) {
  for (std::size_t t = 0; t < database.targets.size(); ++t) {
    const ImageTarget& target = database.targets[t];
    Target mine;
    mine.width = target.imageWidth;
    mine.height = target.imageHeight;
    int n = static_cast<int>(std::min(target.keypoints.size(), target.descriptors.size() / kDescriptorBytes));
    for (int i = 0; i < n; ++i) {
      mine.points.emplace_back(target.keypoints[static_cast<std::size_t>(i)].x,
                               target.keypoints[static_cast<std::size_t>(i)].y);
      trainTarget_.push_back(static_cast<int>(t));
      trainPoint_.push_back(i);
    }
    cv::Mat d(n, kDescriptorBytes, CV_8U, const_cast<std::uint8_t*>(target.descriptors.data()));
    trainDescriptors_.Append(PackedDescriptors::From(d));
    targets_.push_back(std::move(mine));
  }
  followed_.resize(targets_.size());
}

void ImageTargetDetector::Reset() {
  for (Followed& f : followed_) f = Followed{};
  previousPyramid_.clear();
  framesSinceSearch_ = 0;
}

cv::Mat ImageTargetDetector::GreyView(const CameraFrame& frame) {
  return cv::Mat(frame.height, frame.width, CV_8U, const_cast<std::uint8_t*>(frame.grey.data()));
}

TargetObservation ImageTargetDetector::Observe(int target, const cv::Matx33d& h, int inliers, bool tracked) const {
  TargetObservation o;
  o.target = target;
  o.inliers = inliers;
  o.tracked = tracked;
  auto quad = ProjectCorners(h, targets_[static_cast<std::size_t>(target)].width,
                             targets_[static_cast<std::size_t>(target)].height);
  for (int i = 0; i < 4; ++i)
    o.corners[static_cast<std::size_t>(i)] = {quad[static_cast<std::size_t>(i)].x, quad[static_cast<std::size_t>(i)].y};
  return o;
}

std::vector<TargetObservation> ImageTargetDetector::Analyze(const CameraFrame& frame) {
  std::vector<TargetObservation> out;
  if (frame.empty() || frame.grey.size() != static_cast<std::size_t>(frame.width) * frame.height) return out;
  cv::Mat grey = GreyView(frame);
  // A source whose frames change size (a folder of pictures) cannot be followed across it.
  if (!previousPyramid_.empty() && previousPyramid_.front().size() != grey.size()) Reset();
  std::vector<cv::Mat> pyramid;
  bool anyFollowed = std::any_of(followed_.begin(), followed_.end(), [](const Followed& f) { return f.active; });
  if (anyFollowed) cv::buildOpticalFlowPyramid(grey, pyramid, kFlowWindow, kFlowLevels);

  bool needSearch = !anyFollowed || ++framesSinceSearch_ >= rules_.searchEvery;
  for (int t = 0; t < static_cast<int>(followed_.size()); ++t) {
    Followed& f = followed_[static_cast<std::size_t>(t)];
    if (!f.active) continue;
    TargetObservation o;
    if (Follow(t, pyramid, frame.width, frame.height, o)) {
      out.push_back(o);
      if (static_cast<int>(f.framePoints.size()) < rules_.minTrackedPoints) needSearch = true;
    } else {
      f = Followed{};
      needSearch = true;
    }
  }
  if (needSearch) {
    framesSinceSearch_ = 0;
    Search(grey, out);
  }
  if (std::any_of(followed_.begin(), followed_.end(), [](const Followed& f) { return f.active; })) {
    if (pyramid.empty()) cv::buildOpticalFlowPyramid(grey, pyramid, kFlowWindow, kFlowLevels);
    previousPyramid_ = std::move(pyramid);
  } else {
    previousPyramid_.clear();
  }
  return out;
}

bool ImageTargetDetector::Follow(int target, const std::vector<cv::Mat>& pyramid, int width, int height,
                                 TargetObservation& out) {
  Followed& f = followed_[static_cast<std::size_t>(target)];
  if (previousPyramid_.empty() || f.framePoints.empty()) return false;
  std::vector<cv::Point2f> next;
  std::vector<unsigned char> status;
  std::vector<float> error;
  const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03);
  cv::calcOpticalFlowPyrLK(previousPyramid_, pyramid, f.framePoints, next, status, error, kFlowWindow, kFlowLevels,
                           stop);
  // Back again: a point that does not return to where it was has slid and would drag the
  // pose away frame after frame.
  std::vector<cv::Point2f> back;
  std::vector<unsigned char> backStatus;
  cv::calcOpticalFlowPyrLK(pyramid, previousPyramid_, next, back, backStatus, error, kFlowWindow, kFlowLevels, stop);
  std::vector<cv::Point2f> targetPts, framePts;
  for (std::size_t i = 0; i < next.size(); ++i) {
    if (!status[i] || !backStatus[i] || cv::norm(back[i] - f.framePoints[i]) > rules_.maxFlowError) continue;
    if (next[i].x < 0 || next[i].y < 0 || next[i].x >= width || next[i].y >= height) continue;
    targetPts.push_back(f.targetPoints[i]);
    framePts.push_back(next[i]);
  }
  auto fit = FitHomography(targetPts, framePts, rules_.trackFit);
  if (!fit) return false;
  const Target& info = targets_[static_cast<std::size_t>(target)];
  if (!QuadIsPlausible(ProjectCorners(fit->homography, info.width, info.height), width, height)) return false;
  f.targetPoints.clear();
  f.framePoints.clear();
  for (int i : fit->inliers) {
    f.targetPoints.push_back(targetPts[static_cast<std::size_t>(i)]);
    f.framePoints.push_back(framePts[static_cast<std::size_t>(i)]);
  }
  out = Observe(target, fit->homography, static_cast<int>(fit->inliers.size()), true);
  return true;
}

void ImageTargetDetector::Search(const cv::Mat& grey, std::vector<TargetObservation>& out) {
  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
  features_.Detect(grey, keypoints, descriptors);
  if (keypoints.empty()) return;
  std::vector<DescriptorMatch> matches =
      MatchDescriptors(PackedDescriptors::From(descriptors), trainDescriptors_, rules_.match);
  std::vector<std::vector<cv::Point2f>> targetPts(targets_.size()), framePts(targets_.size());
  for (const DescriptorMatch& m : matches) {
    int t = trainTarget_[static_cast<std::size_t>(m.train)];
    targetPts[static_cast<std::size_t>(t)].push_back(
        targets_[static_cast<std::size_t>(t)]
            .points[static_cast<std::size_t>(trainPoint_[static_cast<std::size_t>(m.train)])]);
    framePts[static_cast<std::size_t>(t)].push_back(keypoints[static_cast<std::size_t>(m.query)].pt);
  }
  // The targets with the most matches are tried, not all: a frame rarely holds more than a
  // couple, and each fit costs its RANSAC iterations.
  std::vector<int> order(targets_.size());
  for (std::size_t t = 0; t < order.size(); ++t) order[t] = static_cast<int>(t);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return targetPts[static_cast<std::size_t>(a)].size() > targetPts[static_cast<std::size_t>(b)].size();
  });
  if (static_cast<int>(order.size()) > rules_.targetsPerSearch)
    order.resize(static_cast<std::size_t>(rules_.targetsPerSearch));
  for (int t : order) {
    auto fit =
        FitHomography(targetPts[static_cast<std::size_t>(t)], framePts[static_cast<std::size_t>(t)], rules_.detectFit);
    if (!fit) continue;
    const Target& info = targets_[static_cast<std::size_t>(t)];
    if (!QuadIsPlausible(ProjectCorners(fit->homography, info.width, info.height), grey.cols, grey.rows)) continue;
    Followed& f = followed_[static_cast<std::size_t>(t)];
    TargetObservation found = Observe(t, fit->homography, static_cast<int>(fit->inliers.size()), false);
    // A target followed with enough points keeps them while the search agrees with it:
    // swapping point sets would make a still target jump every few frames. When they
    // disagree the search wins, as following slowly drifts and searching does not.
    auto followedNow = std::find_if(out.begin(), out.end(), [t](const TargetObservation& e) { return e.target == t; });
    if (followedNow != out.end() && f.active && static_cast<int>(f.framePoints.size()) >= rules_.minTrackedPoints) {
      float apart = 0;
      for (int i = 0; i < 4; ++i) apart += Vector2::Distance(followedNow->corners[i], found.corners[i]) / 4;
      if (apart < rules_.refreshPixels) continue;
    }
    std::erase_if(out, [t](const TargetObservation& e) { return e.target == t; });
    out.push_back(found);
    f.active = true;
    f.targetPoints.clear();
    f.framePoints.clear();
    for (int i : fit->inliers) {
      if (static_cast<int>(f.framePoints.size()) >= rules_.maxTrackedPoints) break;
      f.targetPoints.push_back(targetPts[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)]);
      f.framePoints.push_back(framePts[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)]);
    }
  }
  std::sort(out.begin(), out.end(),
            [](const TargetObservation& a, const TargetObservation& b) { return a.target < b.target; });
}

}  // namespace kestrova::cvbackend
