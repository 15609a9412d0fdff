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

void MeshRenderer::Refresh() const { Refresh(Transform::ChainHash(&transform())); }

void MeshRenderer::Refresh(std::uint64_t chain) const {
  const Mesh* m = mesh.get();
  // Only the mesh's version is read each frame: the rest of a still mesh stays out of the cache.
  const std::uint64_t version = m ? m->boundsVersion() : 0;
  if (cached_ && chain == chain_ && m == boundsMesh_.get() && version == meshVersion_) return;
  const bool points = m && !m->vertices.empty();
  const Bounds local = points ? m->bounds() : Bounds{};
  world_ = transform().localToWorldMatrix();
  worldBounds_ = points ? TransformBounds(local, world_) : Bounds{transform().position(), {}};
  hasTriangles_ = m && !m->triangles.empty();
  // Held so that a replaced mesh cannot be freed and another made at its address unnoticed.
  boundsMesh_ = mesh;
  meshVersion_ = m ? m->boundsVersion() : 0;
  chain_ = chain;
  cached_ = true;
}

const Matrix4x4& MeshRenderer::worldMatrix() const {
  Refresh();
  return world_;
}

const Matrix4x4* MeshRenderer::DrawnWorldMatrix(std::uint64_t chain, Bounds& worldBounds) const {
  if (!mesh || materials.empty()) return nullptr;
  Refresh(chain);
  if (!hasTriangles_) return nullptr;
  worldBounds = worldBounds_;
  return &world_;
}

Bounds MeshRenderer::worldBounds() const {
  Refresh();
  return worldBounds_;
}

void MeshRenderer::OnEnable() { Enabled().push_back(this); }

void MeshRenderer::OnDisable() { std::erase(Enabled(), this); }

const std::vector<MeshRenderer*>& MeshRenderer::active() { return Enabled(); }

}  // namespace kestrova
