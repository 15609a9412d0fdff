#pragma once
// Keeps the camera on continuous auto-focus: set when the tracker starts and again whenever
// it resumes from a pause.

#include "platform/objects.h"

namespace kestrova {

class CameraFocus : public Component {
 public:
  void Start() override;
  void OnTrackerStarted();
  void OnPaused(bool paused);

 private:
  Subscription started_, paused_;
};

}  // namespace kestrova
