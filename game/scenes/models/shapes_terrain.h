/*
 * Builds a height grid centred on the origin, row by row along z, then two triangles per cell that
 * share its corner vertices.
 */
#pragma once
// The template part of shapes.h.

namespace kestrova::models {

template <class Height>
Mesh Terrain(float sizeX, float sizeZ, int cells, Color color, Height height) {
  Mesh m;
  m.name = "Terrain";
  // Both axes divide by `cells`, so a count below 1 becomes 1.
  cells = cells < 1 ? 1 : cells;
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      float x = -sizeX * 0.5f + sizeX * i / cells, z = -sizeZ * 0.5f + sizeZ * j / cells;
      m.vertices.push_back({x, height(x, z), z});
      m.uv.push_back({float(i) / cells, float(j) / cells});
      m.colors.push_back(color);
    }
  // A row holds cells + 1 vertices: with 2 cells, at(1, 1) is 1 * 3 + 1 = 4.
  auto at = [cells](int i, int j) { return static_cast<std::uint32_t>(j * (cells + 1) + i); };
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      // Clockwise seen from above (+y) in the left-handed frame.
      m.triangles.insert(m.triangles.end(),
                         {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    }
  m.RecalculateNormals();
  return m;
}

}  // namespace kestrova::models
