#pragma once
// Draws a mesh with its object's transform. The mesh is drawn once per material slot (the
// first slot is the surface; further slots are extra passes such as a glow over the paint).

#include <cstdint>
#include <vector>

#include "platform/mesh.h"
#include "platform/objects.h"
#include "platform/rendering/material.h"

namespace kestrova {

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(MeshPtr mesh, MaterialPtr material) : mesh(std::move(mesh)), materials{std::move(material)} {}

  MeshPtr mesh;
  std::vector<MaterialPtr> materials;
  bool castShadows = true;
  bool receiveShadows = true;

  // The first slot (null when there is none); SetMaterial replaces it or adds it.
  Material* material() const { return materials.empty() ? nullptr : materials.front().get(); }
  const MaterialPtr& sharedMaterial() const;
  void SetMaterial(MaterialPtr m);

  // The mesh's box moved into the world (a box around the transformed corners).
  Bounds worldBounds() const;
  // The object's world matrix; with worldBounds, kept until a transform above the renderer
  // (its own included) or the mesh changes, so that still scenery costs the planner no maths.
  const Matrix4x4& worldMatrix() const;
  // Both at once for the planner, given Transform::ChainHash(&transform()) (it works the hashes
  // out once per transform); null when there is nothing to draw (no mesh, triangles or
  // material).
  const Matrix4x4* DrawnWorldMatrix(std::uint64_t chain, Bounds& worldBounds) const;

  void OnEnable() override;
  void OnDisable() override;
  // Renderers drawing now (enabled, on active objects), in the order they were enabled.
  static const std::vector<MeshRenderer*>& active();

 private:
  void Refresh() const;
  void Refresh(std::uint64_t chain) const;

  mutable Matrix4x4 world_;
  mutable Bounds worldBounds_;
  mutable MeshPtr boundsMesh_;  // the mesh the box is of
  mutable std::uint64_t meshVersion_ = 0;
  mutable bool hasTriangles_ = false;
  mutable std::uint64_t chain_ = 0;  // a hash of the transforms above and their versions
  mutable bool cached_ = false;
};

// A mesh's box moved by a matrix (a box around the moved corners).
Bounds TransformBounds(const Bounds& local, const Matrix4x4& m);

}  // namespace kestrova
