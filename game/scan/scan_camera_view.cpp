/*
 * Copies the tracker's newest frame into a texture, then fits the picture and the 3D camera to the
 * screen. The copy waits for a new frame, but the fitting runs on every LateUpdate once a picture
 * exists, so a resized screen is followed even between frames.
 */
#include "game/scan/scan_camera_view.h"

#include <cmath>
#include <cstring>

#include "platform/ar/target_pose.h"
#include "platform/input.h"

namespace kestrova {

void ScanCameraView::LateUpdate() {
  ArTracker& tracker = ArTracker::Instance();
  if (tracker.LatestFrame(frame_, frameIndex_)) {
    // A texture has a fixed size, so a new frame size needs a new one, which must also be handed
    // to `background`.
    if (!picture_ || picture_->width() != frame_.width || picture_->height() != frame_.height) {
      picture_ = std::make_shared<Texture2D>(frame_.width, frame_.height);
      picture_->name = "Camera Picture";
      if (background) {
        background->texture = picture_;
        background->color = Color::white();
      }
    }
    // Frames come top row first; textures keep the bottom row first.
    auto& pixels = picture_->mutablePixels();
    for (int y = 0; y < frame_.height; ++y) {
      const std::uint8_t* src = &frame_.rgb[static_cast<std::size_t>(y) * frame_.width * 3];
      // Row 0 of a 480-row frame lands in row 479, and three bytes per pixel become four.
      std::uint8_t* dst = &pixels[static_cast<std::size_t>(frame_.height - 1 - y) * frame_.width * 4];
      for (int x = 0; x < frame_.width; ++x) {
        dst[x * 4] = src[x * 3];
        dst[x * 4 + 1] = src[x * 3 + 1];
        dst[x * 4 + 2] = src[x * 3 + 2];
        dst[x * 4 + 3] = 255;
      }
    }
    picture_->Apply();
  }
  if (picture_) FitToScreen(picture_->width(), picture_->height());
}

void ScanCameraView::FitToScreen(int frameWidth, int frameHeight) {
  Vector2 screen{static_cast<float>(Input::screenWidth()), static_cast<float>(Input::screenHeight())};
  if (screen.x <= 0 || screen.y <= 0) return;
  float screenAspect = screen.x / screen.y, frameAspect = static_cast<float>(frameWidth) / frameHeight;
  // Cover the screen: crop the frame's sides or its top and bottom.
  float visibleHeight = static_cast<float>(frameHeight), u = 1, v = 1;
  if (screenAspect > frameAspect) {
    // A 640x480 frame on a 1600x800 screen gives v = 1.333 / 2 = 0.667, so 320 rows stay visible.
    v = frameAspect / screenAspect;
    visibleHeight = frameHeight * v;
  } else {
    u = screenAspect / frameAspect;
  }
  if (background) background->uvRect = {(1 - u) / 2, (1 - v) / 2, u, v};
  if (arCamera) {
    double f = FocalPixels(frameHeight, ArTracker::Instance().verticalFov());
    // Uses the visible rows only: with f = 480, 320 rows give about 36.9 degrees, the full 480
    // about 53.1.
    arCamera->fieldOfView = static_cast<float>(2 * std::atan(visibleHeight / 2 / f) * 180 / 3.14159265358979);
  }
}

}  // namespace kestrova
