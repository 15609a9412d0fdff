/*
 * Runs one camera frame through analysis, the status filter and the pose calculation, and gathers
 * the results in a ScanStep. The analyzer's sightings go to the filter, whose smoothed corners,
 * not the raw ones, feed the pose. Reset clears analyzer and filter together so neither carries on
 * from old poses.
 */
#include "platform/ar/scan_pipeline.h"

#include <chrono>

#include "platform/ar/target_pose.h"

namespace kestrova {

ScanPipeline::ScanPipeline(const TargetDatabase& database, std::unique_ptr<FrameAnalyzer> analyzer,
                           float verticalFovDegrees, TrackerTuning tuning)
    : database_(database),
      analyzer_(std::move(analyzer)),
      filter_(static_cast<int>(database.targets.size()), tuning),
      fov_(verticalFovDegrees) {}

void ScanPipeline::Reset() {
  analyzer_->Reset();
  filter_.Reset();
}

ScanStep ScanPipeline::Step(const CameraFrame& frame) {
  ScanStep step;
  auto start = std::chrono::steady_clock::now();
  std::vector<TargetObservation> seen = analyzer_->Analyze(frame);
  step.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  for (const TargetObservation& o : seen) step.tracking = step.tracking || o.tracked;
  step.changes = filter_.Update(frame.seconds, seen);
  // Goes in database order, so index t means the same target in statuses, poses and
  // database_.targets.
  for (int t = 0; t < filter_.count(); ++t) {
    const ImageTarget& target = database_.targets[static_cast<std::size_t>(t)];
    step.statuses.push_back(filter_.status(t));
    step.poses.push_back(PoseFromCorners(filter_.corners(t), target.printedWidth, target.printedHeight, frame.width,
                                         frame.height, fov_));
  }
  return step;
}

}  // namespace kestrova
