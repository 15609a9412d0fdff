#pragma once
// Frame sources on OpenCV: a camera through video capture (V4L2), a video file, a folder of
// pictures and a single picture. Frames larger than 640x480 are scaled down to fit, which
// is what the analysis is tuned for.

#include <memory>
#include <string>

#include "platform/ar/camera_frame.h"

namespace kestrova::cvbackend {

inline constexpr int kMaxFrameWidth = 640, kMaxFrameHeight = 480;

// See ArBackend::OpenSource for `spec` and `live`.
std::unique_ptr<FrameSource> OpenFrameSource(const std::string& spec, bool live, std::string& error);

}  // namespace kestrova::cvbackend
