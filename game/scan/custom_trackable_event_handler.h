#pragma once
// Follows one image target's status: a recognised target shows its car and starts the
// gauge; a lost one is only logged (a running gauge keeps filling). The object's name is the
// car code printed on the target.

#include "platform/ar.h"
#include "platform/objects.h"

namespace kestrova {

class CarScanManager;

class CustomTrackableEventHandler : public Component {
 public:
  Ref<GameObject> scanFeedback;                   // the car shown on the target (with a CarScanAnim)
  Ref<ImageTargetBehaviour> mTrackableBehaviour;  // the target followed; found on this object if unset
  Ref<CarScanManager> carScanManager;

  void Start() override;
  void OnTrackableStateChanged(TrackableStatus previousStatus, TrackableStatus newStatus);

 private:
  Subscription changes_;
};

}  // namespace kestrova
