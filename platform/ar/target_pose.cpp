#include "platform/ar/target_pose.h"

#include <cmath>

namespace kestrova {

namespace {

// Solves A x = b for an 8x8 system by elimination with partial pivoting.
bool Solve8(double a[8][9]) {
  for (int c = 0; c < 8; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 8; ++r)
      if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
    if (std::abs(a[pivot][c]) < 1e-12) return false;
    if (pivot != c)
      for (int k = 0; k < 9; ++k) std::swap(a[c][k], a[pivot][k]);
    for (int r = 0; r < 8; ++r) {
      if (r == c) continue;
      double f = a[r][c] / a[c][c];
      for (int k = c; k < 9; ++k) a[r][k] -= f * a[c][k];
    }
  }
  for (int r = 0; r < 8; ++r) a[r][8] /= a[r][r];
  return true;
}

struct V3 {
  double x, y, z;
  V3 operator*(double s) const { return {x * s, y * s, z * s}; }
  V3 operator-(V3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  V3 operator+(V3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  double dot(V3 o) const { return x * o.x + y * o.y + z * o.z; }
  V3 cross(V3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  double norm() const { return std::sqrt(dot(*this)); }
};

}  // namespace

double FocalPixels(int frameHeight, float verticalFovDegrees) {
  return frameHeight * 0.5 / std::tan(verticalFovDegrees * 0.5 * 3.14159265358979 / 180.0);
}

std::optional<std::array<double, 9>> HomographyFromUnitSquare(const std::array<Vector2, 4>& corners) {
  const double src[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  double a[8][9] = {};
  for (int i = 0; i < 4; ++i) {
    double x = src[i][0], y = src[i][1], u = corners[i].x, v = corners[i].y;
    double r0[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
    double r1[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
    for (int k = 0; k < 9; ++k) {
      a[2 * i][k] = r0[k];
      a[2 * i + 1][k] = r1[k];
    }
  }
  if (!Solve8(a)) return std::nullopt;
  std::array<double, 9> h{};
  for (int i = 0; i < 8; ++i) h[i] = a[i][8];
  h[8] = 1;
  return h;
}

TargetPose PoseFromCorners(const std::array<Vector2, 4>& corners, float printedWidth, float printedHeight,
                           int frameWidth, int frameHeight, float verticalFovDegrees) {
  TargetPose pose;
  pose.corners = corners;
  pose.frameWidth = frameWidth;
  pose.frameHeight = frameHeight;
  auto h = HomographyFromUnitSquare(corners);
  if (!h) return pose;
  double f = FocalPixels(frameHeight, verticalFovDegrees), cx = frameWidth * 0.5, cy = frameHeight * 0.5;
  // Columns of K^-1 H, with the picture's unit square stretched to its printed size and
  // centred: object x = (u - 0.5) W, object y = (v - 0.5) H (y down the picture).
  auto column = [&](int c) {
    return V3{((*h)[c] - cx * (*h)[6 + c]) / f, ((*h)[3 + c] - cy * (*h)[6 + c]) / f, (*h)[6 + c]};
  };
  V3 c0 = column(0), c1 = column(1), c2 = column(2);
  V3 m1 = c0 * (1.0 / printedWidth), m2 = c1 * (1.0 / printedHeight);
  V3 m3 = c2 + c0 * 0.5 + c1 * 0.5;  // the centre (u = v = 0.5)
  double scale = 2.0 / (m1.norm() + m2.norm());
  if (m3.z < 0) scale = -scale;
  V3 r1 = m1 * scale, r2 = m2 * scale, t = m3 * scale;
  // Nearest orthonormal pair: split the error between the two axes.
  r1 = r1 * (1 / r1.norm());
  r2 = r2 - r1 * r1.dot(r2);
  r2 = r2 * (1 / r2.norm());
  // Camera axes have y down; the game's have y up.
  Vector3 right{static_cast<float>(r1.x), static_cast<float>(-r1.y), static_cast<float>(r1.z)};
  Vector3 upPicture{static_cast<float>(-r2.x), static_cast<float>(r2.y), static_cast<float>(-r2.z)};
  Vector3 normal = Vector3::Cross(upPicture, right);
  pose.position = {static_cast<float>(t.x), static_cast<float>(-t.y), static_cast<float>(t.z)};
  pose.rotation = Quaternion::LookRotation(upPicture, normal);
  return pose;
}

}  // namespace kestrova
