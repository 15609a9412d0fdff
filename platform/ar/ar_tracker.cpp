/*
 * Runs frame analysis on one worker thread and hands results to the main thread in two ways: the
 * newest frame and poses through fields under mutex_, and status changes as posted closures that
 * end in Deliver. Each closure carries the session number of its run. Start and Stop advance that
 * number, so closures left over from an earlier run do nothing.
 */
#include "platform/ar/ar_tracker.h"

#include <chrono>

#include "platform/log.h"
#include "platform/threads/main_thread.h"

namespace kestrova {

namespace {
ArBackend*& InstalledBackend() {
  static ArBackend* backend = nullptr;
  return backend;
}
}  // namespace

ArTracker& ArTracker::Instance() {
  static ArTracker tracker;
  return tracker;
}

void ArTracker::InstallBackend(ArBackend* backend) { InstalledBackend() = backend; }
ArBackend* ArTracker::backend() { return InstalledBackend(); }

// Destroying a std::thread that is still joinable ends the program, so the worker is joined first.
ArTracker::~ArTracker() { Stop(); }

bool ArTracker::LoadDatabase(const std::string& folder, const std::string& name,
                             const std::function<bool(const std::string&)>& acceptName) {
  // The worker's pipeline is built on *database_, so the worker has to be joined before the
  // database is replaced.
  Stop();
  TargetDatabaseLoad load = LoadTargetDatabase(folder, name, acceptName);
  if (!load.database) {
    // A failed load drops the previous database too, and Start then fails until another one loads.
    database_.reset();
    return false;
  }
  database_ = std::make_unique<TargetDatabase>(std::move(*load.database));
  std::lock_guard lock(mutex_);
  // Statuses and poses are matched to targets by index: statuses_[2] belongs to targets[2].
  statuses_.assign(database_->targets.size(), TrackableStatus::NO_POSE);
  poses_.assign(database_->targets.size(), TargetPose{});
  Log::Info("Target database " + name + " loaded: " + std::to_string(database_->targets.size()) + " targets");
  return true;
}

bool ArTracker::Start() {
  if (started_) return true;
  // A worker that ended on a failed source has returned; collect it before the next one.
  stop_ = true;
  if (worker_.joinable()) worker_.join();
  // Even an attempt that opens no source gets its own number, which lets the closure posted by
  // Fail match it.
  std::uint64_t session = ++session_;
  std::string error;
  std::unique_ptr<FrameSource> source;
  if (!backend())
    error = "no tracker backend";
  else if (!database_)
    error = "no target database loaded";
  else
    source = backend()->OpenSource(source_, true, error);
  if (!source) {
    Fail(error, session);
    return false;
  }
  Log::Info("Tracker started on " + source->description());
  started_ = true;
  // Cleared before the thread is created; with stop_ still true, Run would return without reading
  // a frame.
  stop_ = false;
  paused_ = false;
  if (focusMode_ != FocusMode::FOCUS_MODE_NORMAL) pendingFocus_ = static_cast<int>(focusMode_);
  worker_ = std::thread([this, s = std::move(source), session]() mutable { Run(std::move(s), session); });
  // The worker can fail and post before this closure is queued; started_ is then already false and
  // onStarted is skipped.
  MainThread::Post([this, session] {
    if (session_ == session && started_) onStarted.Invoke();
  });
  return true;
}

void ArTracker::Stop() {
  // Advanced first, so closures already queued no longer match.
  ++session_;
  stop_ = true;
  // Cuts short the waits for a pause or the next frame. A Read in progress still has to return
  // before the join completes.
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  started_ = false;
  paused_ = false;
  std::lock_guard lock(mutex_);
  std::fill(statuses_.begin(), statuses_.end(), TrackableStatus::NO_POSE);
  latest_ = CameraFrame{};
}

void ArTracker::Pause(bool paused) {
  if (!started_ || paused_ == paused) return;
  paused_ = paused;
  wake_.notify_all();
  std::uint64_t session = session_;
  MainThread::Post([this, session, paused] {
    if (session_ == session) onPaused.Invoke(paused);
  });
}

bool ArTracker::SetFocusMode(FocusMode mode) {
  focusMode_ = mode;
  if (started_) pendingFocus_ = static_cast<int>(mode);
  return true;
}

// Called by Start and by the worker. started_ is not atomic, so it is changed inside the posted
// closure, on the main thread.
void ArTracker::Fail(const std::string& reason, std::uint64_t session) {
  Log::Error("Camera unavailable: " + reason);
  MainThread::Post([this, session, reason] {
    if (session_ != session) return;
    started_ = false;
    onCameraUnavailable.Invoke(reason);
  });
}

TrackableStatus ArTracker::Status(const std::string& targetName) const {
  if (!database_) return TrackableStatus::NO_POSE;
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < database_->targets.size() && i < statuses_.size(); ++i)
    if (database_->targets[i].name == targetName) return statuses_[i];
  return TrackableStatus::NO_POSE;
}

std::optional<TargetPose> ArTracker::Pose(const std::string& targetName) const {
  if (!database_) return std::nullopt;
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < database_->targets.size() && i < statuses_.size(); ++i)
    if (database_->targets[i].name == targetName && HasPose(statuses_[i])) return poses_[i];
  return std::nullopt;
}

bool ArTracker::LatestFrame(CameraFrame& out, int& frameIndex) const {
  std::lock_guard lock(mutex_);
  // The test is for difference, not order: a caller holding 120 still gets frame 0 of a restarted
  // source.
  if (latest_.empty() || latest_.index == frameIndex) return false;
  out = latest_;
  frameIndex = latest_.index;
  return true;
}

double ArTracker::lastMilliseconds() const {
  std::lock_guard lock(mutex_);
  return lastMs_;
}

void ArTracker::Deliver(const std::vector<StatusChange>& changes, const std::vector<TargetPose>& poses) {
  if (!database_) return;
  {
    std::lock_guard lock(mutex_);
    statuses_.resize(database_->targets.size(), TrackableStatus::NO_POSE);
    poses_.resize(database_->targets.size());
    // The empty list Run's closure passes leaves poses_ unchanged.
    for (std::size_t i = 0; i < poses.size() && i < poses_.size(); ++i) poses_[i] = poses[i];
    for (const StatusChange& c : changes)
      if (c.target >= 0 && static_cast<std::size_t>(c.target) < statuses_.size())
        statuses_[static_cast<std::size_t>(c.target)] = c.status;
  }
  // Handlers run after the lock is released, because they may call Status or Pose, which take the
  // same non-recursive mutex.
  for (const StatusChange& c : changes) {
    if (c.target < 0 || static_cast<std::size_t>(c.target) >= database_->targets.size()) continue;
    onStatusChanged.Invoke(database_->targets[static_cast<std::size_t>(c.target)].name, c.previous, c.status);
  }
}

void ArTracker::Run(std::unique_ptr<FrameSource> source, std::uint64_t session) {
  ScanPipeline pipeline(*database_, backend()->MakeAnalyzer(*database_), fov_);
  using Clock = std::chrono::steady_clock;
  auto next = Clock::now();
  CameraFrame frame;
  std::mutex waitMutex;
  while (!stop_) {
    if (paused_) {
      std::unique_lock lock(waitMutex);
      // The 50 ms limit bounds the delay when a notification arrives just before the wait begins.
      wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stop_ || !paused_; });
      continue;
    }
    // The exchange takes and clears the request in one step, so a mode set meanwhile stays queued
    // and a refused one is not retried.
    if (int focus = pendingFocus_.exchange(-1); focus >= 0 && !source->SetFocusMode(static_cast<FocusMode>(focus)))
      Log::Info(std::string("The source keeps its focus mode instead of ") + ToString(static_cast<FocusMode>(focus)));
    FrameRead read = source->Read(frame);
    if (read != FrameRead::Frame) {
      // A source that simply runs out is reported like a failed one; a read that ends after Stop
      // is not.
      if (!stop_) Fail(source->description() + ": " + source->lastError(), session);
      return;
    }
    ScanStep step = pipeline.Step(frame);
    {
      std::lock_guard lock(mutex_);
      latest_ = frame;
      lastMs_ = step.milliseconds;
      poses_ = step.poses;
    }
    // The poses are already shared above; the changes alone go over (newer poses may land
    // before the main thread runs this).
    if (!step.changes.empty())
      MainThread::Post([this, session, changes = std::move(step.changes)] {
        if (session_ == session) Deliver(changes, {});
      });
    if (double fps = source->framesPerSecond(); fps > 0) {
      next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
      auto now = Clock::now();
      // At 25 fps frames are due 40 ms apart. If a step takes 50 ms, the deadline moves from 40 to
      // 50, so lost time is not made up by a burst of frames.
      if (next < now) next = now;
      std::unique_lock lock(waitMutex);
      wake_.wait_until(lock, next, [this] { return stop_.load(); });
    }
  }
}

}  // namespace kestrova
