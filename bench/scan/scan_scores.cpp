/*
 * Feeds frames with known corners to the detector and sums up how well and how fast it answers.
 * ScoreFrames times each frame and sorts its observations by target and corner error, while Jitter
 * works apart on poses its caller gathered.
 */
#include "bench/scan/scan_scores.h"

#include <chrono>
#include <cmath>

#include "platform/backends/opencv/image_target_detector.h"

namespace kestrova::scanbench {

double WorstCorner(const std::array<Vector2, 4>& seen, const std::array<cv::Point2f, 4>& truth) {
  double worst = 0;
  for (std::size_t i = 0; i < 4; ++i)
    worst = std::max(worst, static_cast<double>(std::hypot(seen[i].x - truth[i].x, seen[i].y - truth[i].y)));
  return worst;
}

Score ScoreFrames(const TargetDatabase& database, const std::vector<Truth>& frames, bool follow) {
  cvbackend::ImageTargetDetector detector(database);
  Score s;
  double total = 0;
  for (const Truth& t : frames) {
    // Reset stays outside the timed span, so the mean covers Analyze alone.
    if (!follow) detector.Reset();
    auto start = std::chrono::steady_clock::now();
    auto seen = detector.Analyze(t.frame);
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++s.frames;
    for (const TargetObservation& o : seen) {
      if (o.target != t.target) {
        ++s.falsePositives;
        continue;
      }
      double worst = WorstCorner(o.corners, t.corners);
      s.worstCornerPx = std::max(s.worstCornerPx, worst);
      // A worst corner of 9.9 px counts as found and 10 px as wrong; a missed target raises
      // neither, yet its frame still counts in rate().
      ++(worst < 10 ? s.found : s.wrong);
    }
  }
  s.milliseconds = s.frames ? total / s.frames : 0;
  return s;
}

double Jitter(const std::vector<std::array<Vector2, 4>>& corners) {
  double jitter = 0;
  for (std::size_t c = 0; c < 4 && !corners.empty(); ++c) {
    double mx = 0, my = 0;
    for (const auto& q : corners) mx += q[c].x, my += q[c].y;
    mx /= corners.size();
    my /= corners.size();
    double var = 0;
    for (const auto& q : corners) var += (q[c].x - mx) * (q[c].x - mx) + (q[c].y - my) * (q[c].y - my);
    // Two poses with x at 0 and 2 and equal y sum to 2 around the mean 1, giving sqrt(2 / 2) = 1
    // px.
    jitter = std::max(jitter, std::sqrt(var / corners.size()));
  }
  return jitter;
}

}  // namespace kestrova::scanbench
