#include "platform/rendering/mesh_renderer.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

namespace {
std::vector<MeshRenderer*>& Enabled() {
  static std::vector<MeshRenderer*> renderers;
  return renderers;
}
}  // namespace

const MaterialPtr& MeshRenderer::sharedMaterial() const {
  static const MaterialPtr none;
  return materials.empty() ? none : materials.front();
}

void MeshRenderer::SetMaterial(MaterialPtr m) {
  if (materials.empty())
    materials.push_back(std::move(m));
  else
    materials.front() = std::move(m);
}

Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
  // The moved centre plus the extents projected on each world axis.
  Vector3 c = m.MultiplyPoint3x4(local.center), e = local.extents, out;
  for (int row = 0; row < 3; ++row)
    out[row] = std::fabs(m.m[0][row]) * e.x + std::fabs(m.m[1][row]) * e.y + std::fabs(m.m[2][row]) * e.z;
  return {c, out};
}

Bounds MeshRenderer::worldBounds() const {
  if (!mesh || mesh->vertices.empty()) return {transform().position(), {}};
  return TransformBounds(mesh->bounds(), transform().localToWorldMatrix());
}

void MeshRenderer::OnEnable() { Enabled().push_back(this); }

void MeshRenderer::OnDisable() { std::erase(Enabled(), this); }

const std::vector<MeshRenderer*>& MeshRenderer::active() { return Enabled(); }

}  // namespace kestrova
