/*
 * Converts a car's parts to a glTF model in memory and saves it as one binary file. WriteCarGlb
 * adds the materials in their given order, so part indices stay valid, then a root node with the
 * collider box, then one subtree per level of detail holding simplified copies of the parts and
 * wheels. GlbBuilder packs the vertex and index data into a single buffer and changes from the
 * game's frame to glTF's on the way. A level over its triangle budget ends the work before a file
 * is written.
 */
#include "tools/cargen/glb_writer.h"

#include <cstring>

#include <tiny_gltf.h>

#include "tools/cargen/levels.h"

namespace kestrova::cargen {

namespace {

// glTF is right-handed with +x to the left of a model facing +z: the game's x is its -x, and
// its front faces wind the other way.
std::vector<float> Flipped(const std::vector<Vector3>& v) {
  std::vector<float> out;
  out.reserve(v.size() * 3);
  for (const Vector3& p : v) out.insert(out.end(), {-p.x, p.y, p.z});
  return out;
}

// Grows one model step by step. The methods hand out indices, not references, because the vectors
// behind them may move their elements as they grow.
class GlbBuilder {
 public:
  tinygltf::Model model;

  GlbBuilder() {
    model.asset.version = "2.0";
    model.asset.generator = "kestrova-cargen";
    // AddAccessor writes to buffer 0, so it has to exist from the start.
    model.buffers.emplace_back();
  }

  // Copies the bytes into the shared buffer and describes them with one view and one accessor,
  // whose index it returns. The caller's arrays can go away afterwards. Without min and max the
  // accessor carries no bounds.
  int AddAccessor(const void* data, std::size_t bytes, int componentType, int type, std::size_t count, int target,
                  const std::vector<double>& min = {}, const std::vector<double>& max = {}) {
    // glTF wants data aligned to its component size, 4 bytes for the floats and 32-bit indices
    // used here. A buffer of 10 bytes would be padded to 12.
    std::vector<unsigned char>& buffer = model.buffers[0].data;
    while (buffer.size() % 4 != 0) buffer.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    // Read after the padding and before the insert, so that it is where this block starts.
    view.byteOffset = buffer.size();
    view.byteLength = bytes;
    view.target = target;
    const auto* p = static_cast<const unsigned char*>(data);
    buffer.insert(buffer.end(), p, p + bytes);
    model.bufferViews.push_back(view);
    tinygltf::Accessor a;
    a.bufferView = static_cast<int>(model.bufferViews.size() - 1);
    a.componentType = componentType;
    a.type = type;
    a.count = count;
    a.minValues = min;
    a.maxValues = max;
    model.accessors.push_back(a);
    return static_cast<int>(model.accessors.size() - 1);
  }

  // Adds a mesh with one primitive and returns its index. Normals, and texture coordinates if
  // there are any, must match the vertices in number, as glTF requires of a primitive's
  // attributes.
  int AddMesh(const Mesh& mesh, int material, const std::string& name) {
    std::vector<float> positions = Flipped(mesh.vertices);
    // glTF requires bounds on POSITION. They are taken from the flipped values, as the bounds must
    // describe what is stored, and i % 3 picks the axis.
    std::vector<double> lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (std::size_t i = 0; i < positions.size(); ++i) {
      lo[i % 3] = std::min<double>(lo[i % 3], positions[i]);
      hi[i % 3] = std::max<double>(hi[i % 3], positions[i]);
    }
    std::vector<Vector3> unit = mesh.normals;
    for (Vector3& n : unit) {
      float len = n.magnitude();
      // glTF expects unit normals. One too short to have a direction becomes up, which also avoids
      // a division by zero.
      n = len > 1e-6f ? n / len : Vector3::up();
    }
    std::vector<float> normals = Flipped(unit);
    std::vector<float> uv;
    for (const Vector2& t : mesh.uv) uv.insert(uv.end(), {t.x, t.y});
    std::vector<std::uint32_t> indices = mesh.triangles;
    // Mirroring in x turns each triangle inside out, so (0, 1, 2) is stored as (0, 2, 1) to face
    // outwards again.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);

    tinygltf::Primitive prim;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    prim.material = material;
    prim.attributes["POSITION"] =
        AddAccessor(positions.data(), positions.size() * 4, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                    mesh.vertices.size(), TINYGLTF_TARGET_ARRAY_BUFFER, lo, hi);
    prim.attributes["NORMAL"] = AddAccessor(normals.data(), normals.size() * 4, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                            TINYGLTF_TYPE_VEC3, unit.size(), TINYGLTF_TARGET_ARRAY_BUFFER);
    if (!uv.empty())
      prim.attributes["TEXCOORD_0"] = AddAccessor(uv.data(), uv.size() * 4, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                  TINYGLTF_TYPE_VEC2, mesh.uv.size(), TINYGLTF_TARGET_ARRAY_BUFFER);
    prim.indices = AddAccessor(indices.data(), indices.size() * 4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                               TINYGLTF_TYPE_SCALAR, indices.size(), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    tinygltf::Mesh m;
    m.name = name;
    m.primitives.push_back(prim);
    model.meshes.push_back(m);
    return static_cast<int>(model.meshes.size() - 1);
  }

  // A mesh of -1 is tinygltf's mark for a node without one. A node at the origin gets no
  // translation, which glTF reads as zero; otherwise x is negated to agree with the flipped
  // vertices.
  int AddNode(const std::string& name, int mesh = -1, Vector3 at = Vector3::zero()) {
    tinygltf::Node n;
    n.name = name;
    n.mesh = mesh;
    if (at != Vector3::zero()) n.translation = {-at.x, at.y, at.z};
    model.nodes.push_back(n);
    return static_cast<int>(model.nodes.size() - 1);
  }
  void Adopt(int parent, int child) { model.nodes[static_cast<std::size_t>(parent)].children.push_back(child); }
};

tinygltf::Value Numbers(std::initializer_list<double> values) {
  tinygltf::Value::Array a;
  for (double v : values) a.emplace_back(v);
  return tinygltf::Value(a);
}

}  // namespace

// On failure ok stays false and error says why, while triangles keeps the counts of the levels
// reached.
WrittenCar WriteCarGlb(const std::string& id, const CarParts& car, const ColliderBox& collider,
                       const std::string& path) {
  GlbBuilder b;
  WrittenCar out;
  for (const PartMaterial& pm : car.materials) {
    tinygltf::Material m;
    m.name = pm.name;
    m.pbrMetallicRoughness.baseColorFactor = {pm.baseColor.r, pm.baseColor.g, pm.baseColor.b, pm.baseColor.a};
    m.pbrMetallicRoughness.metallicFactor = pm.metallic;
    m.pbrMetallicRoughness.roughnessFactor = pm.roughness;
    m.emissiveFactor = {pm.emissive.r, pm.emissive.g, pm.emissive.b};
    m.alphaMode = pm.blend ? "BLEND" : "OPAQUE";
    b.model.materials.push_back(m);
  }
  const int root = b.AddNode(id);
  tinygltf::Value::Object box;
  // The centre is a position and changes sign in x, but the size is an extent and does not.
  box["center"] = Numbers({-collider.center.x, collider.center.y, collider.center.z});
  box["size"] = Numbers({collider.size.x, collider.size.y, collider.size.z});
  tinygltf::Value::Object extras;
  extras["collider"] = tinygltf::Value(box);
  b.model.nodes[static_cast<std::size_t>(root)].extras = tinygltf::Value(extras);
  // WrittenCar::triangles has three slots, so kLevels cannot be raised without enlarging it.
  for (int level = 0; level < kLevels; ++level) {
    const std::string suffix = "_LOD" + std::to_string(level);
    const int lod = b.AddNode("LOD" + std::to_string(level));
    b.Adopt(root, lod);
    auto add = [&](int parent, const Part& part) {
      // Simplifying happens in the game's frame; AddMesh does the flip afterwards.
      Mesh m = Simplified(part.mesh, level);
      out.triangles[static_cast<std::size_t>(level)] += m.triangleCount();
      b.Adopt(parent, b.AddNode(part.name, b.AddMesh(m, part.material, part.name + suffix)));
    };
    for (const Part& part : car.parts) add(lod, part);
    for (const Wheel& w : car.wheels) {
      // The wheel's position sits on its own node, above the tyre and rim, so their meshes stay
      // centred on the axle and the wheel can turn about it.
      const int node = b.AddNode(w.name, -1, w.position);
      b.Adopt(lod, node);
      for (const Part& part : w.parts) add(node, part);
    }
    // Checked when body and wheels are both counted. Exactly 18000 triangles at level 1 still
    // pass.
    if (out.triangles[static_cast<std::size_t>(level)] > kTriangleBudget[static_cast<std::size_t>(level)]) {
      out.error = id + ": " + std::to_string(out.triangles[static_cast<std::size_t>(level)]) + " triangles at level " +
                  std::to_string(level) + ", over the budget of " +
                  std::to_string(kTriangleBudget[static_cast<std::size_t>(level)]);
      return out;
    }
  }
  tinygltf::Scene scene;
  scene.name = id;
  scene.nodes = {root};
  b.model.scenes.push_back(scene);
  b.model.defaultScene = 0;
  b.model.buffers[0].name = id;
  tinygltf::TinyGLTF writer;
  // The flags leave images unembedded, embed the buffer, skip pretty printing and choose the
  // binary form, so geometry and description share one file.
  if (!writer.WriteGltfSceneToFile(&b.model, path, false, true, false, true)) {
    out.error = "could not write " + path;
    return out;
  }
  out.ok = true;
  return out;
}

}  // namespace kestrova::cargen
