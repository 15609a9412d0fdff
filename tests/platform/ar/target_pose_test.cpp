#include "platform/ar/target_pose.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

// Projects a point given in camera space (game axes) to frame pixels.
Vector2 Project(Vector3 p, int width, int height, float fov) {
  double f = FocalPixels(height, fov);
  return {static_cast<float>(width / 2.0 + f * p.x / p.z), static_cast<float>(height / 2.0 - f * p.y / p.z)};
}

TEST(TargetPose, RecoversWhereAPictureStandsAndWhichWayItFaces) {
  const float w = 0.21f, h = 0.148f, fov = 45;
  struct Case {
    const char* what;
    Vector3 position;
    Quaternion rotation;  // of the target; its y is the normal, its z runs up the picture
  };
  Quaternion facing = Quaternion::LookRotation({0, 1, 0}, {0, 0, -1});  // upright, facing the lens
  const Case cases[] = {
      {"upright in front", {0, 0, 0.5f}, facing},
      {"off to the side and tilted back", {0.08f, -0.05f, 0.6f}, Quaternion::Euler(-35, 0, 0) * facing},
      {"turned on the table", {0, -0.1f, 0.45f}, Quaternion::Euler(0, 25, 0) * Quaternion::Euler(-60, 0, 0) * facing},
  };
  for (const Case& c : cases) {
    std::array<Vector2, 4> corners;
    const Vector3 local[4] = {{-w / 2, 0, h / 2}, {w / 2, 0, h / 2}, {w / 2, 0, -h / 2}, {-w / 2, 0, -h / 2}};
    for (int i = 0; i < 4; ++i) corners[i] = Project(c.position + c.rotation * local[i], 640, 480, fov);
    TargetPose pose = PoseFromCorners(corners, w, h, 640, 480, fov);
    EXPECT_NEAR(Vector3::Distance(pose.position, c.position), 0, 0.002f) << c.what;
    EXPECT_LT(Quaternion::Angle(pose.rotation, c.rotation), 0.5f) << c.what;
    // The picture's normal points back at the lens.
    EXPECT_LT(Vector3::Dot(pose.rotation * Vector3::up(), pose.position), 0) << c.what;
  }
}

TEST(TargetPose, DegenerateCornersGiveNoHomography) {
  std::array<Vector2, 4> line = {Vector2{0, 0}, Vector2{10, 0}, Vector2{20, 0}, Vector2{30, 0}};
  EXPECT_FALSE(HomographyFromUnitSquare(line));
}

}  // namespace
}  // namespace kestrova
