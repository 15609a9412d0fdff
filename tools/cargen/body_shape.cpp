/*
 * Lofts a car body from its description. The profile methods turn a z in metres into heights and
 * widths, HalfSection makes a smooth outline of them, and Ring mirrors it. Rows stacks the rings
 * from tail to nose with closing caps, and Build skins them and sorts the triangles into paint and
 * glass by their place in the grid. The ring layout is therefore shared knowledge: changing the
 * control points or divisions moves the windows and the cabin lining too.
 */
#include "tools/cargen/body_shape.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/cargen/mesh_tools.h"

namespace kestrova::cargen {

namespace {
constexpr float kStationSpacing = 0.04f;  // metres between section rings
constexpr int kRing = kHalfRing * 2 + 1;  // bottom centre round to the bottom centre again

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

// The curve passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only set the slopes there, so
// neighbouring spans join without a kink.
Vector2 CatmullRom(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, float t) {
  float t2 = t * t, t3 = t2 * t;
  return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) * 0.5f;
}

bool Inside(const std::vector<Vector2>& ring, Vector2 p) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    // An edge counts only if its ends lie on different sides of p.y. That skips level edges, which
    // would divide by zero, and counts a shared corner once.
    if ((ring[i].y > p.y) != (ring[j].y > p.y) &&
        p.x < (ring[j].x - ring[i].x) * (p.y - ring[i].y) / (ring[j].y - ring[i].y) + ring[i].x)
      in = !in;
  }
  return in;
}
}  // namespace

// The description is kept by reference and must outlive this object; the wheel placement is
// copied.
BodyShape::BodyShape(const CarDescription& car, const WheelPlacement& wheels) : car_(car), wheels_(wheels) {}

float BodyShape::Top(float z) const { return Evaluate(car_.top, z / halfLength()); }

float BodyShape::Bottom(float z) const {
  float b = Evaluate(car_.bottom, z / halfLength());
  // The arch is a circle round the wheel centre, 7 cm larger than the tyre. With a radius of 0.33
  // it is 0.40, so the sill rises to 0.73 over the axle and to 0.65 at 0.24 m from it.
  const float arch = wheels_.radius + 0.07f;
  for (float axle : {wheels_.halfBase, -wheels_.halfBase}) {
    float dz = z - axle;
    if (std::fabs(dz) < arch) b = std::max(b, wheels_.radius + std::sqrt(arch * arch - dz * dz));
  }
  // Keeps at least 10 cm of body under the shoulder, so an arch cannot cut through the top or turn
  // the section inside out.
  return std::min(b, Top(z) - 0.1f);
}

float BodyShape::HalfWidth(float z) const { return car_.halfWidth * Evaluate(car_.width, z / halfLength()); }

float BodyShape::Cabin(float z) const {
  if (car_.cabin != Cabin::Closed) return 0;
  float t = z / halfLength();
  if (t <= car_.rearFoot || t >= car_.screenFoot) return 0;
  const float hl = halfLength();
  // The roof line starts and ends on the shoulder, so the glasshouse grows from nothing at both
  // feet. Top wants metres while the profile uses shares, hence the factor hl.
  Profile roof{{car_.rearFoot, Top(car_.rearFoot * hl)},
               {car_.roofRear, car_.roofHeight},
               {car_.roofFront, car_.roofHeight},
               {car_.screenFoot, Top(car_.screenFoot * hl)}};
  return std::max(Evaluate(roof, t) - Top(z), 0.0f);
}

float BodyShape::Cockpit(float z) const {
  if (car_.cabin != Cabin::Open) return 0;
  float t = z / halfLength();
  // The walls slope a little along the car. With the default ends of -0.45 and 0.15 the floor is
  // level from -0.41 to 0.10, and the well closes at -0.50 and 0.16.
  Profile well{{car_.cockpitRear - 0.05f, 0},
               {car_.cockpitRear + 0.04f, car_.cockpitDepth},
               {car_.cockpitFront - 0.05f, car_.cockpitDepth},
               {car_.cockpitFront + 0.01f, 0}};
  if (t <= well.front().at || t >= well.back().at) return 0;
  return Evaluate(well, t);
}

std::vector<Vector2> BodyShape::HalfSection(float z) const {
  const float w = HalfWidth(z), top = Top(z), bot = Bottom(z), h = top - bot;
  auto crownAt = [&](float x) { return top + car_.crown * (1 - (x / w) * (x / w)); };
  std::array<Vector2, kSectionControls> p{};
  p[0] = {0, bot};
  p[1] = {0.80f * w, bot};
  p[2] = {0.97f * w, bot + 0.30f * h};
  p[3] = {w, bot + 0.60f * h};
  // The quarter of h matters on thin sections: it keeps this point at 0.75 h or higher, above the
  // widest point at 0.60 h.
  p[4] = {0.965f * w, top - std::min(0.07f, 0.25f * h)};
  p[5] = {0.86f * w, crownAt(0.86f * w)};
  // The top: flat (a bonnet or deck), a glasshouse rising, or a cockpit sinking.
  const float flat[5] = {0.70f, 0.52f, 0.36f, 0.18f, 0};
  const float c = Cabin(z), d = Cockpit(z);
  // Blend weights that reach 1 at 12 cm of glasshouse or 8 cm of cockpit. They let the top change
  // shape gradually from ring to ring; a cabin 6 cm high is half blended.
  const float bc = Clamp01(c / 0.12f), bd = Clamp01(d / 0.08f);
  const float wr = car_.tumblehome * 0.80f * w;
  const Vector2 cabin[5] = {{0.80f * w, top + 0.015f},
                            {wr + (0.80f * w - wr) * 0.45f, top + 0.55f * c},
                            {wr, top + c - 0.05f * bc},
                            {0.55f * wr, top + c - 0.01f * bc},
                            {0, top + c}};
  const Vector2 well[5] = {{0.80f * w, crownAt(0.80f * w)},
                           {0.76f * w, top - 0.45f * d},
                           {0.72f * w, top - d},
                           {0.36f * w, top - d},
                           {0, top - d}};
  // Cabin and Cockpit are never both above zero, as each needs its own cabin kind, so at most one
  // of the two blends moves a point.
  for (int k = 0; k < 5; ++k) {
    Vector2 q{flat[k] * w, crownAt(flat[k] * w)};
    q = {Lerp(q.x, cabin[k].x, bc), Lerp(q.y, cabin[k].y, bc)};
    q = {Lerp(q.x, well[k].x, bd), Lerp(q.y, well[k].y, bd)};
    p[static_cast<std::size_t>(6 + k)] = q;
  }
  std::vector<Vector2> out;
  out.reserve(kHalfRing + 1);
  auto control = [&](int k) {
    // Mirrored past the centre line, so the section crosses it level.
    if (k < 0) return Vector2{-p[1].x, p[1].y};
    if (k >= kSectionControls) return Vector2{-p[kSectionControls - 2].x, p[kSectionControls - 2].y};
    return p[static_cast<std::size_t>(k)];
  };
  // Ten spans of three points give 30; each span leaves out its end, so the top centre is added
  // afterwards to make kHalfRing + 1.
  for (int k = 0; k + 1 < kSectionControls; ++k)
    for (int s = 0; s < kSectionDivisions; ++s)
      out.push_back(
          CatmullRom(control(k - 1), control(k), control(k + 1), control(k + 2), float(s) / kSectionDivisions));
  out.push_back(p.back());
  out.front().x = 0;
  return out;
}

std::vector<Vector2> BodyShape::Ring(float z) const {
  std::vector<Vector2> half = HalfSection(z), ring = half;
  // Starts one below the top centre so that this point is not doubled. The bottom centre does come
  // twice, as first and last of the 61 points, which closes the ring.
  for (int i = kHalfRing - 1; i >= 0; --i)
    ring.push_back({-half[static_cast<std::size_t>(i)].x, half[static_cast<std::size_t>(i)].y});
  return ring;
}

std::vector<float> BodyShape::Stations() const {
  // Rounding up keeps the spacing at or under 4 cm: a length of 4.45 gives 112 steps of about 3.97
  // cm, with a ring exactly at each end.
  const int n = static_cast<int>(std::ceil(car_.length / kStationSpacing));
  std::vector<float> z;
  for (int i = 0; i <= n; ++i) z.push_back(-halfLength() + car_.length * float(i) / float(n));
  return z;
}

std::vector<BodyShape::Row> BodyShape::Rows() const {
  std::vector<Row> rows;
  const std::vector<float> stations = Stations();
  auto cap = [&](float z, float dir) {
    std::vector<Row> caps;
    const float mid = (Top(z) + Bottom(z)) * 0.5f;
    const std::vector<Vector2> ring = Ring(z);
    const float scale[3] = {0.86f, 0.55f, 0.0f}, out[3] = {0.03f, 0.05f, 0.055f};
    for (int k = 0; k < 3; ++k) {
      Row r{z + dir * out[k], ring};
      // Height shrinks to nothing but width only to 30%, so the last ring is a level line at mid
      // height that closes the skin.
      for (Vector2& p : r.ring) p = {p.x * (0.3f + 0.7f * scale[k]), mid + (p.y - mid) * scale[k]};
      caps.push_back(std::move(r));
    }
    return caps;
  };
  std::vector<Row> tail = cap(stations.front(), -1);
  // The caps are made from the body outwards, so the tail's go in backwards to keep z rising
  // through all rows.
  for (int k = 2; k >= 0; --k) rows.push_back(tail[static_cast<std::size_t>(k)]);
  for (float z : stations) rows.push_back({z, Ring(z)});
  for (Row& r : cap(stations.back(), 1)) rows.push_back(std::move(r));
  return rows;
}

BodyMeshes BodyShape::Build() const {
  const std::vector<Row> rows = Rows();
  const std::vector<float> stations = Stations();
  Mesh skin;
  skin.name = "Body";
  const int nRows = static_cast<int>(rows.size());
  AppendGrid(
      skin, nRows, kRing,
      [&](int r, int c) {
        const Vector2 p = rows[static_cast<std::size_t>(r)].ring[static_cast<std::size_t>(c)];
        return Vector3{p.x, p.y, rows[static_cast<std::size_t>(r)].z};
      },
      Vector3::up());
  skin.RecalculateNormals();

  // The windows: faces of the glasshouse between the pillars.
  std::vector<bool> glass(static_cast<std::size_t>(skin.triangleCount()), false);
  if (car_.cabin == Cabin::Closed) {
    const float sideFront = car_.roofFront + 0.45f * (car_.screenFoot - car_.roofFront);
    const float sideRear = car_.roofRear - 0.3f * (car_.roofRear - car_.rearFoot);
    const float bMiddle = (car_.roofFront + car_.roofRear) * 0.5f + 0.04f;
    for (int t = 0; t < skin.triangleCount(); ++t) {
      // Relies on the grid giving two triangles per quad, row after row, with 60 quads to a row:
      // triangle 125 is quad 62, so r = 1 and c = 2.
      const int quad = t / 2, r = quad / (kRing - 1), c = quad % (kRing - 1);
      const float z = (rows[static_cast<std::size_t>(r)].z + rows[static_cast<std::size_t>(r + 1)].z) * 0.5f;
      const float at = z / halfLength();
      if (Cabin(z) < 0.05f) continue;
      // The position in control point units, the same on both sides: c = 20 and its mirror c = 39
      // both give 6.83. Side glass thus takes c = 19 to 23, between the belt (6) and the roof edge
      // (8).
      const float k = (c < kHalfRing ? float(c) + 0.5f : float(2 * kHalfRing - c) - 0.5f) / kSectionDivisions;
      bool side = k > 6.3f && k < 7.85f && at > sideRear && at < sideFront;
      if (car_.bPillar && std::fabs(at - bMiddle) < 0.025f) side = false;
      const bool roofPanel = k > 8.3f;
      const bool screen = roofPanel && at > car_.roofFront + 0.015f && at < car_.screenFoot - 0.012f;
      const bool back = roofPanel && at > car_.rearFoot + 0.02f && at < car_.roofRear - 0.015f;
      glass[static_cast<std::size_t>(t)] = side || screen || back;
    }
  }
  BodyMeshes out;
  std::vector<bool> paint(glass.size());
  for (std::size_t i = 0; i < glass.size(); ++i) paint[i] = !glass[i];
  out.paint = Extract(skin, paint);
  out.paint.name = "Body";
  out.glass = Extract(skin, glass);
  out.glass.name = "Glass";

  if (car_.cabin == Cabin::Closed) {
    // The inside of the glasshouse down to a floor, seen through the windows.
    std::vector<float> zs;
    for (float z : stations)
      if (Cabin(z) > 0.02f) zs.push_back(z);
    // With the present constants this is 12. A lining row has 29 points: floor centre, floor side,
    // then the section from belt to roof centre, and the same mirrored back to the floor centre.
    const int inner = kHalfRing - 6 * kSectionDivisions;  // points from the belt to the roof centre
    Mesh lining;
    lining.name = "CabinLining";
    AppendGrid(
        lining, static_cast<int>(zs.size()), 2 * (inner + 2) + 1,
        [&](int r, int c) {
          const float z = zs[static_cast<std::size_t>(r)];
          const std::vector<Vector2> half = HalfSection(z);
          const float floorY = Top(z) - 0.32f, side = 0.86f * HalfWidth(z) - 0.04f;
          const int m = c <= inner + 2 ? c : 2 * (inner + 2) - c;
          const float sign = c <= inner + 2 ? 1.0f : -1.0f;
          Vector2 p;
          if (m == 0)
            p = {0, floorY};
          else if (m == 1)
            p = {side, floorY};
          else
            p = half[static_cast<std::size_t>(6 * kSectionDivisions + m - 2)] - Vector2{0.03f, 0.03f};
          // The 3 cm inset pushes the roof centre past the middle, where the mirrored halves would
          // cross.
          if (m >= 2 && p.x < 0) p.x = 0;
          return Vector3{sign * p.x, p.y, z};
        },
        Vector3::down());
    lining.RecalculateNormals();
    out.cabinLining = std::move(lining);
  }
  return out;
}

float BodyShape::NoseZ(float x, float y) const {
  const std::vector<Row> rows = Rows();
  // The first hit from the front is the foremost. The answer is a ring's own z, so it moves in
  // station steps, and every call rebuilds all rows. The flat end ring holds no point, so a hit
  // lies at most 5 cm past the body's end.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (Inside(it->ring, {x, y})) return it->z;
  return 0;
}

float BodyShape::TailZ(float x, float y) const {
  for (const Row& r : Rows())
    if (Inside(r.ring, {x, y})) return r.z;
  return 0;
}

}  // namespace kestrova::cargen
