/*
 * Reduces a mesh with meshoptimizer to the share set for its level, then packs the vertices still
 * in use.
 */
#include "tools/cargen/levels.h"

#include <meshoptimizer.h>

namespace kestrova::cargen {

Mesh Simplified(const Mesh& mesh, int level) {
  if (level <= 0 || mesh.triangles.empty()) return mesh;
  // Rounded down to whole triangles, with one as the least: 3000 indices aim at 900 on level 1 and
  // 300 on level 2.
  const std::size_t target = std::max<std::size_t>(
      3, static_cast<std::size_t>(float(mesh.triangles.size()) * kLevelShare[static_cast<std::size_t>(level)]) / 3 * 3);
  // The error is a share of the mesh's size: a few millimetres at the first level, more further out.
  const float error = level == 1 ? 0.004f : 0.02f;
  std::vector<unsigned int> indices(mesh.triangles.size());
  indices.resize(meshopt_simplify(indices.data(), mesh.triangles.data(), mesh.triangles.size(), &mesh.vertices[0].x,
                                  mesh.vertices.size(), sizeof(Vector3), target, error));
  // A small part can lose every triangle; it keeps its full set rather than vanish.
  if (indices.empty()) indices = mesh.triangles;
  std::vector<unsigned int> remap(mesh.vertices.size());
  // One table serves every attribute and the indices, so they stay in step.
  const std::size_t kept =
      meshopt_optimizeVertexFetchRemap(remap.data(), indices.data(), indices.size(), mesh.vertices.size());
  Mesh out;
  out.name = mesh.name;
  auto moved = [&](const auto& from, auto& to) {
    // An absent attribute stays absent, so AddMesh can leave out texture coordinates.
    if (from.empty()) return;
    to.resize(kept);
    meshopt_remapVertexBuffer(to.data(), from.data(), from.size(), sizeof(from[0]), remap.data());
  };
  moved(mesh.vertices, out.vertices);
  moved(mesh.normals, out.normals);
  moved(mesh.uv, out.uv);
  moved(mesh.colors, out.colors);
  out.triangles.resize(indices.size());
  meshopt_remapIndexBuffer(out.triangles.data(), indices.data(), indices.size(), remap.data());
  return out;
}

}  // namespace kestrova::cargen
