#pragma once
// The backend a program installs (frame sources and frame analysis), and the pipeline that
// runs one frame through analysis, the status filter and the pose: the tracker's worker
// thread and the headless `kestrova scan` both use it.

#include <memory>
#include <string>
#include <vector>

#include "platform/ar/camera_frame.h"
#include "platform/ar/target_database.h"
#include "platform/ar/target_status_filter.h"

namespace kestrova {

class FrameAnalyzer {
 public:
  virtual ~FrameAnalyzer() = default;
  // The database's targets found in the frame (indices into the database's targets).
  virtual std::vector<TargetObservation> Analyze(const CameraFrame& frame) = 0;
  // Forgets the last poses, so the next frame is searched in full.
  virtual void Reset() = 0;
};

class ArBackend {
 public:
  virtual ~ArBackend() = default;
  // `spec`: "" or "camera" (the first camera), "camera:N", "/dev/videoN", a picture, a folder
  // of pictures or a video file. Null with `error` set when it cannot be opened.
  // A live source paces itself and shows a single picture for as long as it runs; otherwise
  // each frame is read once, as fast as it is asked for.
  virtual std::unique_ptr<FrameSource> OpenSource(const std::string& spec, bool live, std::string& error) = 0;
  virtual std::unique_ptr<FrameAnalyzer> MakeAnalyzer(const TargetDatabase& database) = 0;
};

struct ScanStep {
  std::vector<StatusChange> changes;
  std::vector<TrackableStatus> statuses;  // per target
  std::vector<TargetPose> poses;          // per target; meaningful while the status has a pose
  double milliseconds = 0;                // analysis time of the frame
  bool tracking = false;                  // a target was followed rather than searched for
};

class ScanPipeline {
 public:
  ScanPipeline(const TargetDatabase& database, std::unique_ptr<FrameAnalyzer> analyzer, float verticalFovDegrees,
               TrackerTuning tuning = {});
  ScanStep Step(const CameraFrame& frame);
  void Reset();
  const TargetDatabase& database() const { return database_; }

 private:
  const TargetDatabase& database_;
  std::unique_ptr<FrameAnalyzer> analyzer_;
  TargetStatusFilter filter_;
  float fov_;
};

}  // namespace kestrova
