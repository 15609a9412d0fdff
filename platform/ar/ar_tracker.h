#pragma once
// The tracker the game talks to. It loads a target database, opens the frame source, and
// analyses frames on a worker thread; status changes, start, pause and a source that fails
// are announced on the main thread, in order. One tracker serves the whole program.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ar/scan_pipeline.h"
#include "platform/objects.h"

namespace kestrova {

class ArTracker {
 public:
  static ArTracker& Instance();
  // The program's frame sources and analysis (non-owning; kept for the whole run).
  static void InstallBackend(ArBackend* backend);
  static ArBackend* backend();

  // Loads "<folder>/<name>.xml" and ".dat", replacing the database in use (stops first).
  // A target `acceptName` refuses is left out; false when nothing could be loaded.
  bool LoadDatabase(const std::string& folder, const std::string& name,
                    const std::function<bool(const std::string&)>& acceptName = {});
  const TargetDatabase* database() const { return database_.get(); }

  // What Start opens (see ArBackend::OpenSource); "" is the first camera.
  void SetSource(const std::string& spec) { source_ = spec; }
  const std::string& source() const { return source_; }
  // The camera's vertical field of view, for the poses.
  void SetVerticalFov(float degrees) { fov_ = degrees; }
  float verticalFov() const { return fov_; }

  // Opens the source and starts the worker; onStarted follows at the next frame. False (and
  // onCameraUnavailable at the next frame) without a backend, a database or a source.
  bool Start();
  // Stops the worker and forgets every status (no notifications).
  void Stop();
  // Paused, the worker reads no frames; statuses stay.
  void Pause(bool paused);
  bool started() const { return started_; }
  bool paused() const { return paused_; }

  bool SetFocusMode(FocusMode mode);
  FocusMode focusMode() const { return focusMode_; }

  TrackableStatus Status(const std::string& targetName) const;
  std::optional<TargetPose> Pose(const std::string& targetName) const;
  // Copies the newest frame when it is newer than `frameIndex` (which is updated).
  bool LatestFrame(CameraFrame& out, int& frameIndex) const;
  // Analysis time of the last frame, milliseconds.
  double lastMilliseconds() const;

  Event<> onStarted;
  Event<bool> onPaused;
  // (target name, previous status, new status)
  Event<std::string, TrackableStatus, TrackableStatus> onStatusChanged;
  // The source could not open, ended, or stopped giving frames (the reason, for the log).
  Event<std::string> onCameraUnavailable;

  // Applies status changes on the main thread: what the worker hands over, and what a
  // scripted test feeds in.
  void Deliver(const std::vector<StatusChange>& changes, const std::vector<TargetPose>& poses);

  ~ArTracker();

 private:
  ArTracker() = default;
  void Run(std::unique_ptr<FrameSource> source, std::uint64_t session);
  void Fail(const std::string& reason, std::uint64_t session);

  std::unique_ptr<TargetDatabase> database_;
  std::string source_;
  float fov_ = 45.0f;
  bool started_ = false;
  std::atomic<bool> paused_{false};
  std::atomic<bool> stop_{false};
  FocusMode focusMode_ = FocusMode::FOCUS_MODE_NORMAL;
  std::atomic<int> pendingFocus_{-1};
  std::atomic<std::uint64_t> session_{0};
  std::thread worker_;
  std::condition_variable wake_;

  mutable std::mutex mutex_;  // guards what the worker shares with the main thread below
  CameraFrame latest_;
  double lastMs_ = 0;
  std::vector<TrackableStatus> statuses_;
  std::vector<TargetPose> poses_;
};

}  // namespace kestrova
