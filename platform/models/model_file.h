#pragma once
// Models read from glTF 2.0 files (.glb or .gltf): the node tree with names and placements,
// each node's meshes with their metallic-roughness materials, and the collision box a model
// may carry in its root's extras ({"collider": {"center": [x, y, z], "size": [x, y, z]}}).
// Everything is turned into the game's frame (left-handed, x right), so the renderer and the
// physics read it as they read their own shapes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/mesh.h"

namespace kestrova {

struct ModelMaterial {
  std::string name;
  Color baseColor = Color::white();   // alpha is the opacity when blended
  float metallic = 1, roughness = 1;  // glTF's defaults
  Color emissive = Color::black();
  bool blend = false;
  bool doubleSided = false;
};

struct ModelPrimitive {
  MeshPtr mesh;
  int material = -1;  // index into Model::materials, -1 for the default
};

struct ModelNode {
  std::string name;
  int parent = -1;
  std::vector<int> children;
  Vector3 position;
  Quaternion rotation;
  Vector3 scale{1, 1, 1};
  std::vector<ModelPrimitive> primitives;
};

struct Model {
  std::vector<ModelNode> nodes;
  std::vector<int> roots;  // the default scene's
  std::vector<ModelMaterial> materials;
  std::optional<Bounds> collider;
  long triangles = 0;  // over every node

  // The first node of that name under `under` (any depth; -1 searches the whole model), or -1.
  int Find(const std::string& name, int under = -1) const;
};

struct ModelResult {
  std::optional<Model> model;
  std::string error;  // what was wrong, with the file's name
};

ModelResult ParseModel(const std::vector<std::uint8_t>& bytes, const std::string& source);
// Reads a file by its full path.
ModelResult LoadModelFile(const std::string& path);

}  // namespace kestrova
