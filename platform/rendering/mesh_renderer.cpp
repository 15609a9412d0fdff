#include "platform/rendering/mesh_renderer.h"

#include <algorithm>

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

Bounds MeshRenderer::worldBounds() const {
  if (!mesh || mesh->vertices.empty()) return {transform().position(), {}};
  Bounds local = mesh->bounds();
  Matrix4x4 m = transform().localToWorldMatrix();
  Vector3 lo = local.min(), hi = local.max();
  Bounds out{m.MultiplyPoint3x4(lo), {}};
  for (int i = 1; i < 8; ++i)
    out.Encapsulate(m.MultiplyPoint3x4({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}));
  return out;
}

void MeshRenderer::OnEnable() { Enabled().push_back(this); }

void MeshRenderer::OnDisable() { std::erase(Enabled(), this); }

const std::vector<MeshRenderer*>& MeshRenderer::active() { return Enabled(); }

}  // namespace kestrova
