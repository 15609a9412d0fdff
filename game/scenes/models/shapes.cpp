/*
 * Appends simple solids to a mesh, all of them through AppendQuad. Each face gets four vertices of
 * its own, which gives hard edges and flat shading. Callers pass a rough outward direction instead
 * of minding corner order, and placement is applied to the corners first, so normals come from the
 * final shape.
 */
#include "game/scenes/models/shapes.h"

#include <cmath>

namespace kestrova::models {

void AppendQuad(Mesh& mesh, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 outward, Color color) {
  Vector3 n = Vector3::Cross(b - a, c - a);
  // Clockwise from the front means the cross product points out of the face.
  if (Vector3::Dot(n, outward) < 0) std::swap(b, d);
  n = Vector3::Cross(b - a, c - a).normalized();
  // Needed for quads with a repeated corner. A cylinder's left cap is swapped to hub, hub, a1, a0,
  // whose first two corners coincide and give a zero normal; the second triangle still covers the
  // slice.
  if (n == Vector3::zero()) n = outward.normalized();
  // Taken before the vertices are added, so the indices stay right in a mesh that already has
  // faces.
  auto base = static_cast<std::uint32_t>(mesh.vertices.size());
  for (Vector3 p : {a, b, c, d}) {
    mesh.vertices.push_back(p);
    mesh.normals.push_back(n);
    mesh.colors.push_back(color);
  }
  mesh.uv.insert(mesh.uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  mesh.triangles.insert(mesh.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void AppendHull(Mesh& mesh, const Vector3 c[8], Color color) {
  Vector3 centre;
  for (int i = 0; i < 8; ++i) centre += c[i];
  centre /= 8;
  // Corners 0 to 3 go round the bottom and 4 to 7 lie above them in the same order. Outward is
  // measured from the average of the corners, so the solid should be convex.
  const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  for (const auto& f : faces) {
    Vector3 faceCentre = (c[f[0]] + c[f[1]] + c[f[2]] + c[f[3]]) / 4;
    AppendQuad(mesh, c[f[0]], c[f[1]], c[f[2]], c[f[3]], faceCentre - centre, color);
  }
}

void AppendBox(Mesh& mesh, Vector3 centre, Vector3 h, Color color, const Matrix4x4& place) {
  Vector3 corners[8];
  for (int i = 0; i < 8; ++i) {
    int k = i & 3;
    // For k from 0 to 3 the (x, z) signs run (-,-), (+,-), (+,+), (-,+), the ring order AppendHull
    // expects.
    float sx = (k == 1 || k == 2) ? 1 : -1, sz = k >= 2 ? 1 : -1, sy = i >= 4 ? 1 : -1;
    corners[i] = place.MultiplyPoint3x4(centre + Vector3{sx * h.x, sy * h.y, sz * h.z});
  }
  AppendHull(mesh, corners, color);
}

void AppendCylinder(Mesh& mesh, float radius, float width, int sides, Color side, Color cap, const Matrix4x4& place) {
  float hw = width * 0.5f;
  auto ring = [&](int i, float x) {
    float a = 2 * Mathf::PI * i / sides;
    return place.MultiplyPoint3x4({x, std::cos(a) * radius, std::sin(a) * radius});
  };
  // The cylinder lies along its local x axis. MultiplyVector leaves out the translation, as a
  // direction requires.
  Vector3 axis = place.MultiplyVector({1, 0, 0});
  Vector3 centre = place.MultiplyPoint3x4({0, 0, 0});
  for (int i = 0; i < sides; ++i) {
    Vector3 a0 = ring(i, -hw), a1 = ring(i + 1, -hw), b0 = ring(i, hw), b1 = ring(i + 1, hw);
    Vector3 mid = (a0 + a1 + b0 + b1) / 4;
    AppendQuad(mesh, a0, a1, b1, b0, mid - centre, side);
    // Caps as thin quads from the hub, so that every face stays a quad.
    Vector3 hubL = place.MultiplyPoint3x4({-hw, 0, 0}), hubR = place.MultiplyPoint3x4({hw, 0, 0});
    AppendQuad(mesh, hubL, a0, a1, hubL, -axis, cap);
    AppendQuad(mesh, hubR, b0, b1, hubR, axis, cap);
  }
}

void AppendCone(Mesh& mesh, float radius, float height, int sides, Color color, const Matrix4x4& place) {
  Vector3 tip = place.MultiplyPoint3x4({0, height, 0});
  Vector3 base = place.MultiplyPoint3x4({0, 0, 0});
  for (int i = 0; i < sides; ++i) {
    float a0 = 2 * Mathf::PI * i / sides, a1 = 2 * Mathf::PI * (i + 1) / sides;
    Vector3 p0 = place.MultiplyPoint3x4({std::cos(a0) * radius, 0, std::sin(a0) * radius});
    Vector3 p1 = place.MultiplyPoint3x4({std::cos(a1) * radius, 0, std::sin(a1) * radius});
    // The tip is passed twice, making the side a triangle in quad form.
    AppendQuad(mesh, p0, p1, tip, tip, (p0 + p1) * 0.5f - base, color);
    AppendQuad(mesh, base, p0, p1, base, base - tip, color);
  }
}

}  // namespace kestrova::models
