/*
 * Asks the tracker for continuous focus through its start and pause events.
 */
#include "game/scan/camera_focus.h"

#include "platform/ar.h"
#include "platform/log.h"

namespace kestrova {

void CameraFocus::Start() {
  ArTracker& tracker = ArTracker::Instance();
  started_ = tracker.onStarted.Subscribe([this] { OnTrackerStarted(); });
  paused_ = tracker.onPaused.Subscribe([this](bool paused) { OnPaused(paused); });
  // A tracker that is already running has announced its start before this subscription, so the
  // mode is set directly.
  if (tracker.started()) OnTrackerStarted();
}

void CameraFocus::OnTrackerStarted() {
  if (!ArTracker::Instance().SetFocusMode(FocusMode::FOCUS_MODE_CONTINUOUSAUTO))
    Log::Info("The camera keeps its own focus mode");
}

void CameraFocus::OnPaused(bool paused) {
  if (!paused) OnTrackerStarted();
}

}  // namespace kestrova
