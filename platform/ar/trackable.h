#pragma once
// What the tracker knows about one image target: its status and, while it has one, its pose.

#include <array>
#include <string>

#include "platform/math.h"

namespace kestrova {

// NO_POSE: not seen. DETECTED: found in this frame by a full search. TRACKED: followed from
// frame to frame. EXTENDED_TRACKED: kept from the last pose while briefly out of sight.
enum class TrackableStatus { NO_POSE, DETECTED, TRACKED, EXTENDED_TRACKED };

const char* ToString(TrackableStatus status);
inline bool HasPose(TrackableStatus s) { return s != TrackableStatus::NO_POSE; }

struct TargetPose {
  // The target picture's corners in frame pixels (from the top left of the frame): top left,
  // top right, bottom right, bottom left of the picture as printed.
  std::array<Vector2, 4> corners{};
  // The target's centre and orientation seen from the camera, in metres, in the game's axes
  // (x right, y up, z forward from the lens). The target's own y axis is its surface normal
  // (towards the camera when seen from the front), its z axis runs up the printed picture.
  Vector3 position;
  Quaternion rotation = Quaternion::identity();
  int frameWidth = 0, frameHeight = 0;
};

enum class FocusMode {
  FOCUS_MODE_NORMAL,
  FOCUS_MODE_TRIGGERAUTO,
  FOCUS_MODE_CONTINUOUSAUTO,
  FOCUS_MODE_INFINITY,
  FOCUS_MODE_MACRO
};

const char* ToString(FocusMode mode);

}  // namespace kestrova
