#include "tools/trackgen/centre_line.h"

#include <cmath>
#include <stdexcept>

namespace kestrova::trackgen {

namespace {

constexpr float kDeg = 0.017453292f;

Vector3 Heading(float yawDegrees) { return {std::sin(yawDegrees * kDeg), 0.0f, std::cos(yawDegrees * kDeg)}; }

Quaternion PoseRotation(float yaw, float grade, float roll) {
  // Climbing pitches the nose up, which is a negative turn about the right axis.
  return Quaternion::Euler(-std::atan(grade) / kDeg, yaw, roll);
}

Vector3 Hermite(Vector3 p0, Vector3 t0, Vector3 p1, Vector3 t1, float s) {
  float s2 = s * s, s3 = s2 * s;
  return p0 * (2 * s3 - 3 * s2 + 1) + t0 * (s3 - 2 * s2 + s) + p1 * (-2 * s3 + 3 * s2) + t1 * (s3 - s2);
}

}  // namespace

std::vector<Pose> SampleCentreLine(const TrackDescription& d) {
  std::vector<Pose> poses{{Vector3::zero(), Quaternion::identity(), 0.0f, -1}};
  Vector3 pos = Vector3::zero();
  float yaw = 0.0f;
  for (int si = 0; si < static_cast<int>(d.route.size()); ++si) {
    const Segment& s = d.route[static_cast<size_t>(si)];
    if (s.kind == Segment::Kind::Close) {
      if (si + 1 != static_cast<int>(d.route.size())) throw std::runtime_error("\"close\" must end the route");
      float gap = Vector3::Distance(pos, Vector3::zero());
      Vector3 t0 = Heading(yaw) * gap, t1 = Vector3::forward() * gap;
      // Measure the curve finely, then place interfaces at even steps of its length.
      constexpr int kFine = 2000;
      std::vector<Vector3> fine(kFine + 1);
      std::vector<float> along(kFine + 1, 0.0f);
      for (int k = 0; k <= kFine; ++k) {
        fine[k] = Hermite(pos, t0, Vector3::zero(), t1, float(k) / kFine);
        if (k > 0) along[k] = along[k - 1] + Vector3::Distance(fine[k - 1], fine[k]);
      }
      int count = std::max(1, int(std::lround(along[kFine] / d.curveSpacing)));
      float step = along[kFine] / count;
      int k = 0;
      for (int c = 1; c < count; ++c) {
        float target = c * step;
        while (k < kFine && along[k + 1] < target) ++k;
        Vector3 tangent = fine[std::min(k + 1, kFine)] - fine[k];
        float heading = std::atan2(tangent.x, tangent.z) / kDeg;
        float flat = std::sqrt(tangent.x * tangent.x + tangent.z * tangent.z);
        poses.push_back({fine[k], PoseRotation(heading, flat > 0 ? tangent.y / flat : 0.0f, 0.0f), step, si});
      }
      return poses;
    }
    bool arc = s.kind == Segment::Kind::Arc;
    float length = arc ? s.radius * std::fabs(s.angle) * kDeg : s.length;
    if (length <= 0.0f) throw std::runtime_error("a route segment has no length");
    int count = std::max(1, int(std::lround(length / (arc ? d.curveSpacing : d.straightSpacing))));
    float grade = s.rise / length;
    float roll = arc ? (s.angle > 0 ? -s.bank : s.bank) : 0.0f;
    for (int c = 1; c <= count; ++c) {
      float turn = arc ? s.angle / count : 0.0f;
      // Along the chord of each step: the points lie exactly on the arc.
      float chord = arc ? 2.0f * s.radius * std::sin(std::fabs(turn) * kDeg * 0.5f) : length / count;
      pos += Heading(yaw + turn * 0.5f) * chord;
      pos.y += s.rise / count;
      yaw += turn;
      poses.push_back({pos, PoseRotation(yaw, grade, roll), chord, si});
    }
  }
  return poses;
}

}  // namespace kestrova::trackgen
