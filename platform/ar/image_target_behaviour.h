#pragma once
// A scene object standing for one image target: it follows the target's status, announces
// each change, and while the target has a pose stands on it as the main camera sees it.

#include <string>

#include "platform/ar/trackable.h"
#include "platform/objects.h"

namespace kestrova {

class ImageTargetBehaviour : public Component {
 public:
  std::string TrackableName;  // the target's name in the database
  bool followPose = true;     // move this object onto the target each frame

  TrackableStatus CurrentStatus() const { return status_; }
  // (previous status, new status), on the main thread.
  Event<TrackableStatus, TrackableStatus> onStatusChanged;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  TrackableStatus status_ = TrackableStatus::NO_POSE;
  Subscription changes_;
};

}  // namespace kestrova
