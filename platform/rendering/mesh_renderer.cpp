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

std::uint64_t TransformChainHash(const Transform* t) {
  return t ? TransformChainLink(TransformChainHash(t->parent()), *t) : kTransformChainRoot;
}

void MeshRenderer::Refresh() const { Refresh(TransformChainHash(&transform())); }

void MeshRenderer::Refresh(std::uint64_t chain) const {
  const Mesh* m = mesh.get();
  const Bounds local = m && !m->vertices.empty() ? m->bounds() : Bounds{};
  if (cached_ && chain == chain_ && m == boundsMesh_ && local.center == localBounds_.center &&
      local.extents == localBounds_.extents)
    return;
  world_ = transform().localToWorldMatrix();
  worldBounds_ = m && !m->vertices.empty() ? TransformBounds(local, world_) : Bounds{transform().position(), {}};
  localBounds_ = local;
  boundsMesh_ = m;
  chain_ = chain;
  cached_ = true;
}

const Matrix4x4& MeshRenderer::worldMatrix() const {
  Refresh();
  return world_;
}

const Matrix4x4& MeshRenderer::worldMatrix(std::uint64_t chain, Bounds& worldBounds) const {
  Refresh(chain);
  worldBounds = worldBounds_;
  return world_;
}

Bounds MeshRenderer::worldBounds() const {
  Refresh();
  return worldBounds_;
}

void MeshRenderer::OnEnable() { Enabled().push_back(this); }

void MeshRenderer::OnDisable() { std::erase(Enabled(), this); }

const std::vector<MeshRenderer*>& MeshRenderer::active() { return Enabled(); }

}  // namespace kestrova
