#include "platform/backends/opencv/image_target_detector.h"

#include <algorithm>

#include <opencv2/video/tracking.hpp>

namespace kestrova::cvbackend {

namespace {
const cv::Size kFlowWindow(21, 21);
constexpr int kFlowLevels = 3;

float MeanGap(const std::array<Vector2, 4>& a, const std::array<Vector2, 4>& b) {
  float gap = 0;
  for (std::size_t i = 0; i < 4; ++i) gap += Vector2::Distance(a[i], b[i]) / 4;
  return gap;
}

}  // namespace

ImageTargetDetector::ImageTargetDetector(const TargetDatabase& database, DetectorRules rules)
    : rules_(rules),
      features_(rules.frameFeatures, rules.frameLevels, rules.frameFastThreshold),
      rescueFeatures_(rules.rescueFeatures, rules.frameLevels, rules.rescueFastThreshold),
      equalizer_(cv::createCLAHE(2.0, {8, 6})) {
  for (std::size_t t = 0; t < database.targets.size(); ++t) {
    const ImageTarget& target = database.targets[t];
    Target mine;
    trainStart_.push_back(static_cast<int>(trainTarget_.size()));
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
  framesSinceSearch_ = 0;
}

cv::Mat ImageTargetDetector::GreyView(const CameraFrame& frame) {
  // The cast is needed because cv::Mat takes a non-const pointer. The view is valid only while the
  // frame's grey buffer lives and keeps its size.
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
  bool anyFollowed = false;
  for (Followed& f : followed_) {
    // A source whose frames change size (a folder of pictures) cannot be followed across it.
    if (f.active && f.keyPyramid.front().size() != grey.size()) f = Followed{};
    anyFollowed = anyFollowed || f.active;
  }
  std::vector<cv::Mat> pyramid;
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
    Search(grey, pyramid, out);
  }
  return out;
}

// The frame becomes the one the points are flowed from, with each point where the pose puts
// its place on the target, so following starts from exactly the pose shown.
void ImageTargetDetector::Rekey(Followed& f, const std::vector<cv::Mat>& pyramid,
                                const std::array<Vector2, 4>& corners) {
  cv::perspectiveTransform(f.targetPoints, f.keyPoints, cv::Mat(f.homography));
  f.framePoints = f.keyPoints;
  f.keyPyramid = pyramid;
  f.keyCorners = corners;
}

bool ImageTargetDetector::Follow(int target, const std::vector<cv::Mat>& pyramid, int width, int height,
                                 TargetObservation& out) {
  Followed& f = followed_[static_cast<std::size_t>(target)];
  if (f.keyPyramid.empty() || f.keyPoints.empty()) return false;
  // Each point starts where the last pose puts its place on the target, and is flowed from
  // its look in the key frame, then back again: a point that does not return has slid.
  std::vector<cv::Point2f> next;
  cv::perspectiveTransform(f.targetPoints, next, cv::Mat(f.homography));
  std::vector<unsigned char> status, backStatus;
  std::vector<float> error;
  const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03);
  cv::calcOpticalFlowPyrLK(f.keyPyramid, pyramid, f.keyPoints, next, status, error, kFlowWindow, kFlowLevels, stop,
                           cv::OPTFLOW_USE_INITIAL_FLOW);
  std::vector<cv::Point2f> back = f.keyPoints;
  cv::calcOpticalFlowPyrLK(pyramid, f.keyPyramid, next, back, backStatus, error, kFlowWindow, kFlowLevels, stop,
                           cv::OPTFLOW_USE_INITIAL_FLOW);
  std::vector<cv::Point2f> targetPts, framePts, keyPts;
  for (std::size_t i = 0; i < next.size(); ++i) {
    if (!status[i] || !backStatus[i] || cv::norm(back[i] - f.keyPoints[i]) > rules_.maxFlowError) continue;
    if (next[i].x < 0 || next[i].y < 0 || next[i].x >= width || next[i].y >= height) continue;
    targetPts.push_back(f.targetPoints[i]);
    framePts.push_back(next[i]);
    keyPts.push_back(f.keyPoints[i]);
  }
  const Target& info = targets_[static_cast<std::size_t>(target)];
  auto fit = FitHomography(targetPts, framePts, rules_.trackFit, {info.width, info.height});
  if (!fit) return false;
  if (!QuadIsPlausible(ProjectCorners(fit->homography, info.width, info.height), width, height)) return false;
  f.targetPoints.clear();
  f.framePoints.clear();
  f.keyPoints.clear();
  for (int i : fit->inliers) {
    f.targetPoints.push_back(targetPts[static_cast<std::size_t>(i)]);
    f.framePoints.push_back(framePts[static_cast<std::size_t>(i)]);
    f.keyPoints.push_back(keyPts[static_cast<std::size_t>(i)]);
  }
  f.homography = fit->homography;
  out = Observe(target, fit->homography, static_cast<int>(fit->inliers.size()), true);
  // A target that has moved on is followed from this frame from now on: flow from a far
  // older look costs more and loses points. One held still keeps its key frame, and so
  // never drifts.
  if (MeanGap(out.corners, f.keyCorners) > rules_.rekeyPixels) Rekey(f, pyramid, out.corners);
  return true;
}

void ImageTargetDetector::Refine(int target, const PackedDescriptors& query,
                                 const std::vector<cv::Point2f>& queryPoints, cv::Size frame, HomographyFit& fit,
                                 std::vector<cv::Point2f>& targetPts, std::vector<cv::Point2f>& framePts) const {
  // Matched again near where the pose puts each of the target's features, and refitted on
  // those when they are more: the corners then rest on points from all over the target.
  // A second, narrower round settles them.
  const Target& info = targets_[static_cast<std::size_t>(target)];
  const int first = trainStart_[static_cast<std::size_t>(target)];
  GuidedRules guided = rules_.guided;
  FitRules refine = rules_.refineFit;
  for (int round = 0; round < 2;
       ++round, guided.radiusPx /= 2, refine.reprojectionPx = std::max(1.5, refine.reprojectionPx * 0.75)) {
    std::vector<cv::Point2f> predicted;
    cv::perspectiveTransform(info.points, predicted, cv::Mat(fit.homography));
    std::vector<cv::Point2f> guidedTarget, guidedFrame;
    for (const DescriptorMatch& m : GuidedMatches(query, queryPoints, trainDescriptors_, first, predicted, guided)) {
      guidedTarget.push_back(info.points[static_cast<std::size_t>(m.train - first)]);
      guidedFrame.push_back(queryPoints[static_cast<std::size_t>(m.query)]);
    }
    auto refit = FitHomography(guidedTarget, guidedFrame, refine, {info.width, info.height});
    if (!refit || refit->inliers.size() * 10 < fit.inliers.size() * 9 ||
        !QuadIsPlausible(ProjectCorners(refit->homography, info.width, info.height), frame.width, frame.height))
      return;
    fit = *refit;
    targetPts = std::move(guidedTarget);
    framePts = std::move(guidedFrame);
  }
}

// A pose whose corners are loose usually lacks points, not a target: the frame's features
// were spent elsewhere, or its contrast is low under a hand or a shadow. Features found again
// inside the pose's quad alone, with a lower corner threshold, are matched near where the
// pose puts them; the pose is shown if those pin the corners down.
bool ImageTargetDetector::Rescue(int target, const cv::Mat& grey, HomographyFit& fit,
                                 std::vector<cv::Point2f>& targetPts, std::vector<cv::Point2f>& framePts) {
  const Target& info = targets_[static_cast<std::size_t>(target)];
  auto quad = ProjectCorners(fit.homography, info.width, info.height);
  std::vector<cv::Point> polygon(quad.begin(), quad.end());
  cv::Mat mask = cv::Mat::zeros(grey.size(), CV_8U);
  cv::fillConvexPoly(mask, polygon, cv::Scalar(255));
  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
  rescueFeatures_.Detect(equalized_, keypoints, descriptors, mask);
  if (keypoints.empty()) return false;
  std::vector<cv::Point2f> queryPoints;
  for (const cv::KeyPoint& k : keypoints) queryPoints.push_back(k.pt);
  HomographyFit rescued = fit;
  rescued.inliers.clear();
  Refine(target, PackedDescriptors::From(descriptors), queryPoints, grey.size(), rescued, targetPts, framePts);
  if (rescued.inliers.empty() || rescued.cornerSpreadPx > rules_.maxCornerSpreadPx) return false;
  fit = std::move(rescued);
  return true;
}

void ImageTargetDetector::Search(const cv::Mat& grey, std::vector<cv::Mat>& pyramid,
                                 std::vector<TargetObservation>& out) {
  std::vector<cv::KeyPoint> keypoints;
  cv::Mat descriptors;
  equalizer_->apply(grey, equalized_);
  features_.Detect(equalized_, keypoints, descriptors);
  if (keypoints.empty()) return;
  PackedDescriptors query = PackedDescriptors::From(descriptors);
  std::vector<cv::Point2f> queryPoints;
  for (const cv::KeyPoint& k : keypoints) queryPoints.push_back(k.pt);
  std::vector<DescriptorMatch> matches = MatchDescriptors(query, trainDescriptors_, rules_.match);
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
    const Target& info = targets_[static_cast<std::size_t>(t)];
    auto fit = FitHomography(targetPts[static_cast<std::size_t>(t)], framePts[static_cast<std::size_t>(t)],
                             rules_.detectFit, {info.width, info.height});
    if (!fit) continue;
    if (!QuadIsPlausible(ProjectCorners(fit->homography, info.width, info.height), grey.cols, grey.rows)) continue;
    Followed& f = followed_[static_cast<std::size_t>(t)];
    // A target followed with enough points keeps them while the search agrees with it:
    // swapping point sets would make a still target jump every few frames. When they
    // disagree the search wins, as following slowly drifts and searching does not.
    auto followedNow = std::find_if(out.begin(), out.end(), [t](const TargetObservation& e) { return e.target == t; });
    if (followedNow != out.end() && f.active && static_cast<int>(f.framePoints.size()) >= rules_.minTrackedPoints &&
        MeanGap(followedNow->corners, Observe(t, fit->homography, 0, false).corners) < rules_.refreshPixels)
      continue;
    Refine(t, query, queryPoints, grey.size(), *fit, targetPts[static_cast<std::size_t>(t)],
           framePts[static_cast<std::size_t>(t)]);
    // A pose its points do not pin down (few, or all on one side of the target) may put a
    // far corner anywhere: better no pose this frame than a car beside its target, unless
    // more points found on the target settle it.
    if (fit->cornerSpreadPx > rules_.maxCornerSpreadPx &&
        !Rescue(t, grey, *fit, targetPts[static_cast<std::size_t>(t)], framePts[static_cast<std::size_t>(t)]))
      continue;
    TargetObservation found = Observe(t, fit->homography, static_cast<int>(fit->inliers.size()), false);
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
    f.homography = fit->homography;
    if (pyramid.empty()) cv::buildOpticalFlowPyramid(grey, pyramid, kFlowWindow, kFlowLevels);
    Rekey(f, pyramid, found.corners);
  }
  std::sort(out.begin(), out.end(),
            [](const TargetObservation& a, const TargetObservation& b) { return a.target < b.target; });
}

}  // namespace kestrova::cvbackend
