/*
 * Evaluates smooth profile curves and builds triangle meshes. The lathe, tube and rounded-solid
 * builders describe a surface as a function of row and column plus one outward direction and hand
 * both to AppendGrid, which adds vertices, uv and triangles to the caller's mesh and settles the
 * winding. These shapes pass one column more than they have sides, so the seam has two vertices in
 * one place with different u. Mirrored and Extract leave their input alone and return a new mesh.
 */
#include "tools/cargen/mesh_tools.h"

#include <algorithm>
#include <cmath>

namespace kestrova::cargen {

// The points must be in strictly rising order of `at`, since the slopes divide by the distance
// between neighbours. Outside the points the end values hold, and an empty profile gives 0.
float Evaluate(const Profile& p, float at) {
  if (p.empty()) return 0;
  if (at <= p.front().at) return p.front().value;
  if (at >= p.back().at) return p.back().value;
  // Finds the segment that holds `at`; the bound keeps i + 1 a valid point. With points at 0, 1
  // and 3, a value of 2 stops at i = 1.
  std::size_t i = 0;
  while (i + 2 < p.size() && at > p[i + 1].at) ++i;
  // Fritsch-Carlson tangents: the curve never swings beyond its points.
  auto slope = [&](std::size_t k) { return (p[k + 1].value - p[k].value) / (p[k + 1].at - p[k].at); };
  auto tangent = [&](std::size_t k) {
    if (k == 0) return slope(0);
    if (k + 1 == p.size()) return slope(k - 1);
    float a = slope(k - 1), b = slope(k);
    // A peak, a dip or a level side gets a flat tangent, which also keeps the reciprocals below
    // from dividing by zero.
    if (a * b <= 0) return 0.0f;
    // The harmonic mean leans to the gentler side: slopes 1 and 3 give 1.5, not 2.
    return 2 / (1 / a + 1 / b);
  };
  float h = p[i + 1].at - p[i].at, t = (at - p[i].at) / h;
  float t2 = t * t, t3 = t2 * t;
  // Cubic Hermite form: t = 0 gives the left point and t = 1 the right one. The tangents are
  // scaled by h because t runs over 0 to 1 while the slopes are per unit of `at`.
  return (2 * t3 - 3 * t2 + 1) * p[i].value + (t3 - 2 * t2 + t) * h * tangent(i) + (-2 * t3 + 3 * t2) * p[i + 1].value +
         (t3 - t2) * h * tangent(i + 1);
}

void AppendGrid(Mesh& mesh, int rows, int cols, const std::function<Vector3(int, int)>& point, Vector3 outward) {
  // Indices start after the vertices already there, so several shapes can share one mesh.
  const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      mesh.vertices.push_back(point(r, c));
      mesh.uv.push_back({cols > 1 ? float(c) / float(cols - 1) : 0, rows > 1 ? float(r) / float(rows - 1) : 0});
    }
  // A single row or column keeps its vertices but has no quads, and the modulo below needs at
  // least two rows.
  if (rows < 2 || cols < 2) return;
  auto at = [&](int r, int c) { return base + static_cast<std::uint32_t>(r * cols + c); };
  // One winding for the whole grid, taken from the first quad near the middle that has an area.
  bool flip = false;
  // Walks the quad rows from the middle and wraps round: 11 rows are tried as 5 to 9, then 0 to 4.
  // The column stays fixed, so `outward` has to hold at the middle column.
  for (int r = std::min(rows / 2, rows - 2), tries = 0; tries < rows; ++tries, r = (r + 1) % (rows - 1)) {
    const int c = cols / 2 < cols - 1 ? cols / 2 : 0;
    Vector3 a = mesh.vertices[at(r, c)], b = mesh.vertices[at(r + 1, c)], d = mesh.vertices[at(r, c + 1)];
    Vector3 n = Vector3::Cross(b - a, d - a);
    if (n.sqrMagnitude() > 1e-12f) {
      flip = Vector3::Dot(n, outward) < 0;
      break;
    }
  }
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c + 1 < cols; ++c) {
      std::uint32_t a = at(r, c), b = at(r + 1, c), cc = at(r + 1, c + 1), d = at(r, c + 1);
      if (flip) std::swap(b, d);
      mesh.triangles.insert(mesh.triangles.end(), {a, b, cc, a, cc, d});
    }
}

namespace {
// Axis 1 runs round the opposite way to the other two; the winding test in AppendGrid evens that
// out.
Vector3 OnAxis(int axis, float along, float u, float v) {
  switch (axis) {
    case 0: return {along, u, v};
    case 1: return {u, along, v};
    default: return {u, v, along};
  }
}
}  // namespace

void AppendLathe(Mesh& mesh, const std::vector<Vector2>& profile, Vector3 centre, int axis, int sides, Facing facing) {
  // The outward direction at the grid's middle column (the angle AppendGrid tests the winding at).
  const int rows = static_cast<int>(profile.size());
  const float a0 = 2 * Mathf::PI * float((sides + 1) / 2) / float(sides);
  Vector3 outward;
  // A flat disc or ring faces along the axis, where a radial direction would give a dot product
  // near zero and settle nothing.
  switch (facing) {
    case Facing::Out: outward = OnAxis(axis, 0, std::cos(a0), std::sin(a0)); break;
    case Facing::In: outward = -OnAxis(axis, 0, std::cos(a0), std::sin(a0)); break;
    case Facing::Forward: outward = OnAxis(axis, 1, 0, 0); break;
    case Facing::Back: outward = OnAxis(axis, -1, 0, 0); break;
  }
  AppendGrid(
      mesh, rows, sides + 1,
      [&](int r, int c) {
        // The last column wraps to angle 0, so the seam closes on exactly the same position.
        float a = 2 * Mathf::PI * float(c % sides) / float(sides);
        Vector2 p = profile[static_cast<std::size_t>(r)];
        return centre + OnAxis(axis, p.y, p.x * std::cos(a), p.x * std::sin(a));
      },
      outward);
}

void AppendTube(Mesh& mesh, const std::vector<Vector3>& path, float radius, float squash, int sides) {
  const int rows = static_cast<int>(path.size());
  auto frame = [&](int r, Vector3& side, Vector3& up) {
    // The direction runs from the previous point to the next; at the ends the clamped index makes
    // it one-sided.
    Vector3 along =
        path[static_cast<std::size_t>(std::min(r + 1, rows - 1))] - path[static_cast<std::size_t>(std::max(r - 1, 0))];
    along = along.normalized();
    side = Vector3::Cross(Vector3::up(), along);
    // A vertical path has no horizontal side direction, so x stands in.
    if (side.sqrMagnitude() < 1e-6f) side = Vector3::right();
    side = side.normalized();
    up = Vector3::Cross(along, side).normalized();
  };
  const int midRow = rows / 2;
  Vector3 s, u;
  frame(midRow, s, u);
  const float a0 = 2 * Mathf::PI * float((sides + 1) / 2) / float(sides);
  Vector3 outward = s * std::cos(a0) + u * std::sin(a0);
  AppendGrid(
      mesh, rows, sides + 1,
      [&](int r, int c) {
        Vector3 side, up;
        frame(r, side, up);
        float a = 2 * Mathf::PI * float(c % sides) / float(sides);
        return path[static_cast<std::size_t>(r)] + side * (std::cos(a) * radius) + up * (std::sin(a) * radius * squash);
      },
      outward);
}

void AppendRounded(Mesh& mesh, Vector3 centre, Vector3 half, float power, Quaternion rotation) {
  const int rings = 10, sides = 16;
  // The power is taken of the magnitude and the sign put back, since a negative base with a
  // fractional exponent gives NaN. Power 2 changes nothing; power 4 turns 0.25 into 0.5, which
  // pushes the surface towards the box.
  auto shaped = [power](float c) { return std::copysign(std::pow(std::fabs(c), 2 / power), c); };
  AppendGrid(
      mesh, rings + 1, sides + 1,
      [&](int r, int c) {
        float lat = -Mathf::PI / 2 + Mathf::PI * float(r) / float(rings);
        float lon = 2 * Mathf::PI * float(c % sides) / float(sides);
        Vector3 p{half.x * shaped(std::cos(lat)) * shaped(std::cos(lon)), half.y * shaped(std::sin(lat)),
                  half.z * shaped(std::cos(lat)) * shaped(std::sin(lon))};
        return centre + rotation * p;
      },
      rotation * Vector3{std::cos(2 * Mathf::PI * float((sides + 1) / 2) / float(sides)), 0,
                         std::sin(2 * Mathf::PI * float((sides + 1) / 2) / float(sides))});
}

Mesh Mirrored(const Mesh& mesh) {
  Mesh m = mesh;
  for (Vector3& v : m.vertices) v.x = -v.x;
  for (Vector3& n : m.normals) n.x = -n.x;
  // Negating x turns every triangle inside out; swapping two corners turns it back.
  for (std::size_t i = 0; i + 2 < m.triangles.size(); i += 3) std::swap(m.triangles[i + 1], m.triangles[i + 2]);
  return m;
}

Mesh Extract(const Mesh& mesh, const std::vector<bool>& keep) {
  Mesh out;
  out.name = mesh.name;
  // New index of each old vertex, -1 until it is copied. A kept triangle 5, 7, 9 becomes 0, 1, 2,
  // and a following 7, 9, 4 becomes 1, 2, 3.
  std::vector<std::int64_t> moved(mesh.vertices.size(), -1);
  for (std::size_t t = 0; t < keep.size(); ++t) {
    if (!keep[t]) continue;
    for (int k = 0; k < 3; ++k) {
      std::uint32_t i = mesh.triangles[t * 3 + static_cast<std::size_t>(k)];
      if (moved[i] < 0) {
        moved[i] = static_cast<std::int64_t>(out.vertices.size());
        out.vertices.push_back(mesh.vertices[i]);
        if (!mesh.normals.empty()) out.normals.push_back(mesh.normals[i]);
        if (!mesh.uv.empty()) out.uv.push_back(mesh.uv[i]);
      }
      out.triangles.push_back(static_cast<std::uint32_t>(moved[i]));
    }
  }
  return out;
}

}  // namespace kestrova::cargen
