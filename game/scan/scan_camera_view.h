#pragma once
// Shows what the camera sees behind the scan interface: the newest frame in a full-screen
// picture, cropped to fill the screen, with the 3D camera's field of view matched to the
// crop so the car stands where the target is.

#include "platform/ar.h"
#include "platform/objects.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace kestrova {

class ScanCameraView : public Component {
 public:
  Ref<ui::RawImage> background;  // the camera picture
  Ref<ui::RawImage> carLayer;    // what `arCamera` draws (the car), over the picture
  Ref<Camera> arCamera;

  void LateUpdate() override;
  const Texture2DPtr& picture() const { return picture_; }

 private:
  void FitToScreen(int frameWidth, int frameHeight);

  Texture2DPtr picture_;
  CameraFrame frame_;
  int frameIndex_ = -1;
};

}  // namespace kestrova
