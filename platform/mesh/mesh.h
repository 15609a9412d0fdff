#pragma once
// A triangle mesh: positions with optional normals, texture coordinates and colours, and
// triangles as index triples (clockwise seen from the front, in the left-handed convention).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace kestrova {

struct Mesh {
  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;  // empty or one per vertex
  std::vector<Vector2> uv;       // empty or one per vertex
  std::vector<Color> colors;     // empty or one per vertex
  std::vector<std::uint32_t> triangles;

  int vertexCount() const { return static_cast<int>(vertices.size()); }
  int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
  Bounds bounds() const;
  // Smooth normals from the triangles, weighted by area.
  void RecalculateNormals();
  // Appends another mesh's geometry, moved by a transform matrix.
  void Append(const Mesh& other, const Matrix4x4& transform = Matrix4x4::identity());
  // True when every index is in range and every attribute list is empty or full.
  bool IsValid() const;
};

using MeshPtr = std::shared_ptr<const Mesh>;

}  // namespace kestrova
