#pragma once
// The pose of a flat target from its four corners in the frame, for a pinhole camera with
// the given vertical field of view centred on the frame.

#include <array>
#include <optional>

#include "platform/ar/trackable.h"

namespace kestrova {

// The 3x3 homography (row major) taking picture points (u, v in 0..1, v down) to the
// corners given in TargetPose order; nothing when the corners are degenerate.
std::optional<std::array<double, 9>> HomographyFromUnitSquare(const std::array<Vector2, 4>& corners);

TargetPose PoseFromCorners(const std::array<Vector2, 4>& corners, float printedWidth, float printedHeight,
                           int frameWidth, int frameHeight, float verticalFovDegrees);

// Focal length in pixels of a camera whose frame is `frameHeight` pixels high.
double FocalPixels(int frameHeight, float verticalFovDegrees);

}  // namespace kestrova
