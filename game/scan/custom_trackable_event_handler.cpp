/*
 * Turns one image target's status changes into calls on the scan screen's manager. Start
 * subscribes to the target, and each change then runs OnTrackableStateChanged. The object's name
 * goes to the manager as the car; the target's own name is used for the log and analytics.
 */
#include "game/scan/custom_trackable_event_handler.h"

#include "game/scan/car_scan_manager.h"
#include "platform/analytics.h"
#include "platform/log.h"

namespace kestrova {

namespace {
CarScanManager* FindScanManager() { return GameObject::FindObjectOfType<CarScanManager>(); }
}  // namespace

void CustomTrackableEventHandler::Start() {
  if (!mTrackableBehaviour) mTrackableBehaviour = gameObject().GetComponent<ImageTargetBehaviour>();
  if (mTrackableBehaviour)
    changes_ = mTrackableBehaviour->onStatusChanged.Subscribe(
        [this](TrackableStatus previous, TrackableStatus next) { OnTrackableStateChanged(previous, next); });
  else
    Log::Warning("Target " + gameObject().name + " has no image target to follow");
  carScanManager = FindScanManager();
}

void CustomTrackableEventHandler::OnTrackableStateChanged(TrackableStatus previousStatus, TrackableStatus newStatus) {
  // Looked up again because the manager may not have existed when Start ran.
  if (!carScanManager) carScanManager = FindScanManager();
  const std::string targetName = mTrackableBehaviour ? mTrackableBehaviour->TrackableName : gameObject().name;
  // All three count as found, so a change from DETECTED to TRACKED reports the car twice and
  // ValidateCarFound has to accept repeats.
  if (newStatus == TrackableStatus::DETECTED || newStatus == TrackableStatus::TRACKED ||
      newStatus == TrackableStatus::EXTENDED_TRACKED) {
    Log::Info("Trackable " + targetName + " found");
    Analytics::CustomEvent("CarScanned", {{"carID", gameObject().name}, {"trackableID", targetName}});
    if (carScanManager) carScanManager->ValidateCarFound(gameObject().name, scanFeedback.get());
  } else if (previousStatus == TrackableStatus::TRACKED && newStatus == TrackableStatus::NO_POSE) {
    Log::Info("Trackable " + targetName + " lost");
  }
  if (carScanManager) carScanManager->SetDebugScanStateText(gameObject().name + " : " + ToString(newStatus));
}

}  // namespace kestrova
