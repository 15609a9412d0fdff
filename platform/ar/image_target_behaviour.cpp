/*
 * Keeps a copy of one target's status, read on enabling and then updated by the tracker's event,
 * and places the object from it after the frame's updates.
 */
#include "platform/ar/image_target_behaviour.h"

#include "platform/ar/ar_tracker.h"
#include "platform/rendering.h"

namespace kestrova {

void ImageTargetBehaviour::OnEnable() {
  status_ = ArTracker::Instance().Status(TrackableName);
  changes_ = ArTracker::Instance().onStatusChanged.Subscribe(
      [this](std::string name, TrackableStatus previous, TrackableStatus next) {
        if (name != TrackableName) return;
        status_ = next;
        onStatusChanged.Invoke(previous, next);
      });
}

void ImageTargetBehaviour::OnDisable() { changes_.Unsubscribe(); }

void ImageTargetBehaviour::LateUpdate() {
  if (!followPose || !HasPose(status_)) return;
  Camera* camera = Camera::main();
  auto pose = ArTracker::Instance().Pose(TrackableName);
  // Stop resets statuses without an event, so status_ may promise a pose the tracker no longer
  // gives.
  if (!camera || !pose) return;
  Transform& eye = camera->transform();
  transform().SetPositionAndRotation(eye.TransformPoint(pose->position), eye.rotation() * pose->rotation);
}

}  // namespace kestrova
