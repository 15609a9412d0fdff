#include "tools/trackgen/centre_line.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kestrova::trackgen {

namespace {

constexpr float kDeg = 0.017453292f;
// Poses either side over which a bend's banking comes and goes.
constexpr int kBankRamp = 4;

Vector3 Heading(float yawDegrees) { return {std::sin(yawDegrees * kDeg), 0.0f, std::cos(yawDegrees * kDeg)}; }

Vector3 Hermite(Vector3 p0, Vector3 t0, Vector3 p1, Vector3 t1, float s) {
  float s2 = s * s, s3 = s2 * s;
  return p0 * (2 * s3 - 3 * s2 + 1) + t0 * (s3 - 2 * s2 + s) + p1 * (-2 * s3 + 3 * s2) + t1 * (s3 - s2);
}

// A pose on the ground plane before the heights are known.
struct FlatPose {
  Vector3 position;  // y unused
  float yaw = 0.0f;
  float bank = 0.0f;   // roll asked for by the segment, degrees
  float along = 0.0f;  // metres from the start
  float spacing = 0.0f;
  int segment = -1;
};

// The height at each segment end is the sum of the rises so far; between them the road follows
// a monotone cubic, so that the grade changes smoothly and crests and dips have round tops.
struct HeightProfile {
  std::vector<float> at, height, slope;

  void Finish() {
    const size_t k = at.size();
    slope.assign(k, 0.0f);
    for (size_t i = 1; i + 1 < k; ++i) {
      const float before = (height[i] - height[i - 1]) / (at[i] - at[i - 1]);
      const float after = (height[i + 1] - height[i]) / (at[i + 1] - at[i]);
      // Zero at a crest or a dip; the harmonic mean keeps the curve from overshooting.
      if (before * after > 0.0f) slope[i] = 2.0f * before * after / (before + after);
    }
  }
  // Height and grade at a distance along the road.
  std::pair<float, float> Sample(float s) const {
    size_t i = 0;
    while (i + 2 < at.size() && s > at[i + 1]) ++i;
    const float h = at[i + 1] - at[i];
    const float u = std::clamp((s - at[i]) / h, 0.0f, 1.0f);
    const float u2 = u * u, u3 = u2 * u;
    const float y = height[i] * (2 * u3 - 3 * u2 + 1) + slope[i] * h * (u3 - 2 * u2 + u) +
                    height[i + 1] * (-2 * u3 + 3 * u2) + slope[i + 1] * h * (u3 - u2);
    const float dy = (height[i] * (6 * u2 - 6 * u) + slope[i] * h * (3 * u2 - 4 * u + 1) +
                      height[i + 1] * (-6 * u2 + 6 * u) + slope[i + 1] * h * (3 * u2 - 2 * u)) /
                     h;
    return {y, dy};
  }
};

// Closes the loop from the last pose to the start with a curve of even steps.
void AppendClose(std::vector<FlatPose>& poses, const TrackDescription& d, int segment) {
  const FlatPose end = poses.back();
  const Vector3 from{end.position.x, 0.0f, end.position.z};
  const float gap = Vector3::Distance(from, Vector3::zero());
  const Vector3 t0 = Heading(end.yaw) * gap, t1 = Vector3::forward() * gap;
  // Measure the curve finely, then place interfaces at even steps of its length.
  constexpr int kFine = 2000;
  std::vector<Vector3> fine(kFine + 1);
  std::vector<float> along(kFine + 1, 0.0f);
  for (int k = 0; k <= kFine; ++k) {
    fine[k] = Hermite(from, t0, Vector3::zero(), t1, float(k) / kFine);
    if (k > 0) along[k] = along[k - 1] + Vector3::Distance(fine[k - 1], fine[k]);
  }
  const int count = std::max(1, int(std::lround(along[kFine] / d.curveSpacing)));
  const float step = along[kFine] / count;
  int k = 0;
  for (int c = 1; c < count; ++c) {
    const float target = c * step;
    while (k < kFine && along[k + 1] < target) ++k;
    const Vector3 tangent = fine[std::min(k + 1, kFine)] - fine[k];
    poses.push_back({fine[k], std::atan2(tangent.x, tangent.z) / kDeg, 0.0f, end.along + target, step, segment});
  }
}

}  // namespace

std::vector<Pose> SampleCentreLine(const TrackDescription& d) {
  std::vector<FlatPose> flat{{Vector3::zero(), 0.0f, 0.0f, 0.0f, 0.0f, -1}};
  HeightProfile profile;
  profile.at.push_back(0.0f);
  profile.height.push_back(0.0f);
  Vector3 pos = Vector3::zero();
  float yaw = 0.0f, along = 0.0f, height = 0.0f;
  bool closed = false;
  for (int si = 0; si < static_cast<int>(d.route.size()); ++si) {
    const Segment& s = d.route[static_cast<size_t>(si)];
    if (s.kind == Segment::Kind::Close) {
      if (si + 1 != static_cast<int>(d.route.size())) throw std::runtime_error("\"close\" must end the route");
      AppendClose(flat, d, si);
      closed = true;
      break;
    }
    const bool arc = s.kind == Segment::Kind::Arc;
    const float length = arc ? s.radius * std::fabs(s.angle) * kDeg : s.length;
    if (length <= 0.0f) throw std::runtime_error("a route segment has no length");
    const int count = std::max(1, int(std::lround(length / (arc ? d.curveSpacing : d.straightSpacing))));
    const float bank = arc ? (s.angle > 0 ? -s.bank : s.bank) : 0.0f;
    for (int c = 1; c <= count; ++c) {
      const float turn = arc ? s.angle / count : 0.0f;
      // Along the chord of each step: the points lie exactly on the arc.
      const float chord = arc ? 2.0f * s.radius * std::sin(std::fabs(turn) * kDeg * 0.5f) : length / count;
      pos += Heading(yaw + turn * 0.5f) * chord;
      yaw += turn;
      along += chord;
      flat.push_back({pos, yaw, bank, along, chord, si});
    }
    height += s.rise;
    profile.at.push_back(along);
    profile.height.push_back(height);
  }
  if (!closed) throw std::runtime_error("the route must end with \"close\"");
  // The loop ends where it began, at height 0: the rises must add up to about nothing, or the
  // last few metres would climb or fall like a wall.
  const FlatPose& last = flat.back();
  const float closing = Vector3::Distance({last.position.x, 0, last.position.z}, Vector3::zero());
  const float total = last.along + closing;
  if (std::fabs(height) > 0.1f * std::max(closing, d.straightSpacing))
    throw std::runtime_error("the route's rises add up to " + std::to_string(height) + " m: the loop would not close");
  if (total > profile.at.back() + 1e-3f) {
    profile.at.push_back(total);
    profile.height.push_back(0.0f);
  } else {
    profile.height.back() = 0.0f;
  }
  profile.Finish();

  const int n = static_cast<int>(flat.size());
  std::vector<Pose> poses;
  poses.reserve(flat.size());
  for (int i = 0; i < n; ++i) {
    const FlatPose& f = flat[static_cast<size_t>(i)];
    // Banking rolls in and out over a few interfaces instead of at the bend's first one.
    float roll = 0.0f;
    for (int k = -kBankRamp; k <= kBankRamp; ++k) {
      const int j = std::clamp(i + k, 0, n - 1);
      roll += flat[static_cast<size_t>(j)].bank;
    }
    roll /= static_cast<float>(2 * kBankRamp + 1);
    auto [y, grade] = profile.Sample(f.along);
    // Climbing pitches the nose up, which is a negative turn about the right axis.
    const Quaternion rotation = Quaternion::Euler(-std::atan(grade) / kDeg, f.yaw, roll);
    poses.push_back({{f.position.x, i == 0 ? 0.0f : y, f.position.z}, rotation, f.spacing, f.segment});
  }
  return poses;
}

}  // namespace kestrova::trackgen
