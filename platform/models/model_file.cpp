/*
 * Turns the bytes of a glTF file, text or binary, into a Model of materials, nodes and triangle
 * meshes. LoadModelFile reads the file and hands it to ParseModel, which has tinygltf decode it,
 * then converts materials, nodes, roots and the collider box in that order. ReadPrimitive builds
 * each mesh through AccessorReader, which checks an accessor against its buffer view before
 * copying. Geometry and transforms are mirrored on x to reach the game's frame. The first failure
 * ends the parse with an error text, and the model is stored only after the last step.
 */
#include "platform/models/model_file.h"

#include <cstring>

#include <tiny_gltf.h>

#include "platform/device/files.h"

namespace kestrova {

namespace {

// Reads an accessor's elements as floats (or unsigned integers for indices), refusing one that
// reaches past its buffer: a corrupt file must never read outside what it holds.
class AccessorReader {
 public:
  AccessorReader(const tinygltf::Model& m, std::string& error) : m_(m), error_(error) {}

  bool Floats(int index, int components, std::vector<float>& out) {
    const Span s = Locate(index, components);
    if (!s.data) return false;
    const tinygltf::Accessor& a = m_.accessors[static_cast<std::size_t>(index)];
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
      return Fail("accessor " + std::to_string(index) + " is not float");
    out.resize(a.count * static_cast<std::size_t>(components));
    // Packs the elements tightly whatever the stride; memcpy is used because the buffer's bytes
    // need not be aligned for float.
    for (std::size_t i = 0; i < a.count; ++i)
      std::memcpy(&out[i * static_cast<std::size_t>(components)], s.data + i * s.stride,
                  sizeof(float) * static_cast<std::size_t>(components));
    return true;
  }

  bool Indices(int index, std::vector<std::uint32_t>& out) {
    const Span s = Locate(index, 1);
    if (!s.data) return false;
    const tinygltf::Accessor& a = m_.accessors[static_cast<std::size_t>(index)];
    out.resize(a.count);
    for (std::size_t i = 0; i < a.count; ++i) {
      const unsigned char* p = s.data + i * s.stride;
      // Each index width is widened to 32 bits, so the rest of the code deals with one index type.
      switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[i] = *p; break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          std::uint16_t v;
          std::memcpy(&v, p, 2);
          out[i] = v;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&out[i], p, 4); break;
        default: return Fail("indices accessor " + std::to_string(index) + " has a bad component type");
      }
    }
    return true;
  }

 private:
  // Where an accessor's first element lies and how many bytes apart the elements are; the readers
  // take null data as a refusal.
  struct Span {
    const unsigned char* data = nullptr;
    std::size_t stride = 0;
  };

  bool Fail(const std::string& what) {
    // The first message is kept, since it names the cause nearest to the fault.
    if (error_.empty()) error_ = what;
    return false;
  }

  // Resolves accessor, then buffer view, then buffer, checking each index before it is used. The
  // caller passes the component count it expects, such as 3 for positions or 1 for indices.
  Span Locate(int index, int components) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_.accessors.size()) {
      Fail("accessor " + std::to_string(index) + " does not exist");
      return {};
    }
    const tinygltf::Accessor& a = m_.accessors[static_cast<std::size_t>(index)];
    // Sparse accessors and those without a buffer view are legal glTF, but they are refused here
    // because the readers copy straight from a buffer.
    if (a.sparse.isSparse || a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m_.bufferViews.size()) {
      Fail("accessor " + std::to_string(index) + " has no plain buffer view");
      return {};
    }
    const int type = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    if (type != components || size <= 0) {
      Fail("accessor " + std::to_string(index) + " has the wrong shape");
      return {};
    }
    const tinygltf::BufferView& v = m_.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= m_.buffers.size()) {
      Fail("buffer view " + std::to_string(a.bufferView) + " has no buffer");
      return {};
    }
    const std::vector<unsigned char>& buffer = m_.buffers[static_cast<std::size_t>(v.buffer)].data;
    const std::size_t element = static_cast<std::size_t>(size) * static_cast<std::size_t>(components);
    // A byteStride of 0 means tightly packed elements, so the stride is then the element size.
    const std::size_t stride = v.byteStride > 0 ? v.byteStride : element;
    const std::size_t start = v.byteOffset + a.byteOffset;
    // The last element needs no padding after it: 3 elements of 12 bytes at stride 16 need 16 * 2
    // + 12 = 44 bytes, not 48.
    const std::size_t need = a.count == 0 ? 0 : stride * (a.count - 1) + element;
    if (v.byteOffset + v.byteLength > buffer.size() || a.byteOffset + need > v.byteLength || stride < element) {
      Fail("accessor " + std::to_string(index) + " reaches past its buffer");
      return {};
    }
    return {buffer.data() + start, stride};
  }

  const tinygltf::Model& m_;
  std::string& error_;
};

// Negates x, so (1, 2, 3) becomes (-1, 2, 3). The fallback, used when the file gives no three
// values, is returned as it is, without the mirror.
Vector3 ToGame(const std::vector<double>& v, Vector3 fallback) {
  if (v.size() != 3) return fallback;
  return {-static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

// Reads an optional box from a node's "collider" extra, which needs "center" and "size" as arrays
// of three numbers. Anything malformed, or a size that is not positive on every axis, counts as no
// box rather than as an error.
std::optional<Bounds> Collider(const tinygltf::Value& extras) {
  if (!extras.IsObject() || !extras.Has("collider")) return std::nullopt;
  const tinygltf::Value& c = extras.Get("collider");
  auto vec = [&](const char* key, Vector3& out) {
    if (!c.IsObject() || !c.Has(key)) return false;
    const tinygltf::Value& a = c.Get(key);
    if (!a.IsArray() || a.ArrayLen() != 3) return false;
    float v[3];
    for (int i = 0; i < 3; ++i) {
      const tinygltf::Value& e = a.Get(i);
      if (!e.IsNumber()) return false;
      v[i] = static_cast<float>(e.GetNumberAsDouble());
    }
    out = {v[0], v[1], v[2]};
    return true;
  };
  Vector3 center, size;
  if (!vec("center", center) || !vec("size", size) || size.x <= 0 || size.y <= 0 || size.z <= 0) return std::nullopt;
  // Only the centre is mirrored, as a size has no direction. Center (1, 2, 3) with size (4, 2, 6)
  // gives centre (-1, 2, 3) and extents (2, 1, 3).
  return Bounds{{-center.x, center.y, center.z}, size * 0.5f};
}

// Returns true with out.mesh still null when the primitive is skipped, so the caller must test the
// mesh. On false the reason is in `error`, or in the reader's own error text when an accessor was
// refused.
bool ReadPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& p, const std::string& name,
                   AccessorReader& read, std::string& error, ModelPrimitive& out) {
  if (p.mode != TINYGLTF_MODE_TRIANGLES) return true;  // points and lines have no place in the game's meshes
  auto position = p.attributes.find("POSITION");
  if (position == p.attributes.end()) {
    error = "mesh \"" + name + "\" has a primitive without positions";
    return false;
  }
  std::vector<float> pos, nor, uv;
  if (!read.Floats(position->second, 3, pos)) return false;
  auto normal = p.attributes.find("NORMAL");
  if (normal != p.attributes.end() && !read.Floats(normal->second, 3, nor)) return false;
  auto tex = p.attributes.find("TEXCOORD_0");
  if (tex != p.attributes.end() && !read.Floats(tex->second, 2, uv)) return false;
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  const std::size_t n = pos.size() / 3;
  // Normals and texture coordinates are optional, but when present there must be one per vertex,
  // since the loops below index them by vertex.
  if ((!nor.empty() && nor.size() != pos.size()) || (!uv.empty() && uv.size() / 2 != n)) {
    error = "mesh \"" + name + "\" has attributes of different lengths";
    return false;
  }
  mesh->vertices.resize(n);
  for (std::size_t i = 0; i < n; ++i) mesh->vertices[i] = {-pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]};
  if (!nor.empty()) {
    mesh->normals.resize(n);
    for (std::size_t i = 0; i < n; ++i) mesh->normals[i] = {-nor[i * 3], nor[i * 3 + 1], nor[i * 3 + 2]};
  }
  if (!uv.empty()) {
    mesh->uv.resize(n);
    for (std::size_t i = 0; i < n; ++i) mesh->uv[i] = {uv[i * 2], uv[i * 2 + 1]};
  }
  std::vector<std::uint32_t> indices;
  if (p.indices >= 0) {
    if (!read.Indices(p.indices, indices)) return false;
  } else {
    // Without an index list the vertices are taken in order, three to a triangle.
    indices.resize(n);
    for (std::size_t i = 0; i < n; ++i) indices[i] = static_cast<std::uint32_t>(i);
  }
  // Drops an incomplete last triangle, so 8 indices become 6 and the swap below always finds full
  // triples.
  indices.resize(indices.size() / 3 * 3);
  // The mirror into the game's frame turns the faces: swap two corners of each.
  for (std::size_t i = 0; i < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
  // Checked before RecalculateNormals, which works from these triangles.
  for (std::uint32_t i : indices)
    if (i >= n) {
      error = "mesh \"" + name + "\" has an index past its vertices";
      return false;
    }
  mesh->triangles = std::move(indices);
  // Runs after the mirror and the corner swap, so the computed normals already belong to the
  // game's frame.
  if (mesh->normals.empty()) mesh->RecalculateNormals();
  // The cast keeps the comparison signed: a negative index, meaning no material, passes and is
  // stored as it is.
  if (p.material >= static_cast<int>(m.materials.size())) {
    error = "mesh \"" + name + "\" names a material that does not exist";
    return false;
  }
  out.mesh = std::move(mesh);
  out.material = p.material;
  return true;
}

}  // namespace

// Returns the index of a node with this name, or -1. A negative `under` searches from the roots;
// otherwise it must be a valid node index, and only the nodes below it are looked at, not the node
// itself.
int Model::Find(const std::string& name, int under) const {
  std::vector<int> open = under < 0 ? roots : nodes[static_cast<std::size_t>(under)].children;
  // Breadth first, so the nearest match wins.
  for (std::size_t k = 0; k < open.size(); ++k) {
    // Refers into `nodes`, not `open`, so it stays valid when the insert below makes `open` grow.
    const ModelNode& n = nodes[static_cast<std::size_t>(open[k])];
    if (n.name == name) return open[k];
    open.insert(open.end(), n.children.begin(), n.children.end());
  }
  return -1;
}

// `source` only labels the error texts. Each early return leaves result.model unassigned, so a
// half-converted model is not handed out.
ModelResult ParseModel(const std::vector<std::uint8_t>& bytes, const std::string& source) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model m;
  std::string err, warn;
  // External files are not followed: a model is one self-contained file.
  tinygltf::FsCallbacks fs{};
  fs.FileExists = [](const std::string&, void*) { return false; };
  fs.ExpandFilePath = [](const std::string& p, void*) { return p; };
  fs.ReadWholeFile = [](std::vector<unsigned char>*, std::string* e, const std::string& p, void*) {
    if (e) *e = "external file " + p + " refused";
    return false;
  };
  fs.WriteWholeFile = [](std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; };
  loader.SetFsCallbacks(fs);
  // Accepts each image without decoding it: the model keeps no pixels, and an embedded picture
  // must not make the load fail.
  loader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                           void*) { return true; },
                        nullptr);
  // Binary glTF starts with these four bytes; the size test comes first so that memcmp does not
  // read past a shorter input.
  const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
  const bool ok = binary
                      ? loader.LoadBinaryFromMemory(&m, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()))
                      : loader.LoadASCIIFromString(&m, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<unsigned>(bytes.size()), "");
  ModelResult result;
  if (!ok) {
    result.error = source + ": not a readable glTF file (" + (err.empty() ? std::string("no details") : err) + ")";
    return result;
  }
  Model model;
  for (const tinygltf::Material& mat : m.materials) {
    ModelMaterial mm;
    mm.name = mat.name;
    const std::vector<double>& c = mat.pbrMetallicRoughness.baseColorFactor;
    if (c.size() == 4)
      mm.baseColor = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                      static_cast<float>(c[3])};
    mm.metallic = static_cast<float>(mat.pbrMetallicRoughness.metallicFactor);
    mm.roughness = static_cast<float>(mat.pbrMetallicRoughness.roughnessFactor);
    if (mat.emissiveFactor.size() == 3)
      mm.emissive = {static_cast<float>(mat.emissiveFactor[0]), static_cast<float>(mat.emissiveFactor[1]),
                     static_cast<float>(mat.emissiveFactor[2]), 1};
    // The other alpha modes, opaque and mask, both leave blend false.
    mm.blend = mat.alphaMode == "BLEND";
    mm.doubleSided = mat.doubleSided;
    model.materials.push_back(mm);
  }
  // Holds a reference to result.error, so a refused accessor leaves its message there without the
  // source prefix.
  AccessorReader read(m, result.error);
  // Sized in full before the loop, because a node may name children with higher indices and `n`
  // must stay valid while their parents are set.
  model.nodes.resize(m.nodes.size());
  for (std::size_t i = 0; i < m.nodes.size(); ++i) {
    const tinygltf::Node& src = m.nodes[i];
    ModelNode& n = model.nodes[i];
    n.name = src.name;
    n.position = ToGame(src.translation, Vector3::zero());
    if (src.rotation.size() == 4)
      // Mirroring x keeps the turn about x and reverses the turns about y and z.
      n.rotation = Quaternion{static_cast<float>(src.rotation[0]), -static_cast<float>(src.rotation[1]),
                              -static_cast<float>(src.rotation[2]), static_cast<float>(src.rotation[3])};
    // Scale needs no mirroring: a factor along x is the same after x is flipped.
    if (src.scale.size() == 3)
      n.scale = {static_cast<float>(src.scale[0]), static_cast<float>(src.scale[1]), static_cast<float>(src.scale[2])};
    for (int child : src.children) {
      // A node that already has a parent is refused, so if nodes 0 and 1 both list node 3, the
      // second claim fails. That keeps each node to one parent.
      if (child < 0 || static_cast<std::size_t>(child) >= m.nodes.size() ||
          model.nodes[static_cast<std::size_t>(child)].parent >= 0 || child == static_cast<int>(i)) {
        result.error = source + ": node \"" + src.name + "\" has a bad child";
        return result;
      }
      model.nodes[static_cast<std::size_t>(child)].parent = static_cast<int>(i);
      n.children.push_back(child);
    }
    if (src.mesh < 0) continue;
    if (static_cast<std::size_t>(src.mesh) >= m.meshes.size()) {
      result.error = source + ": node \"" + src.name + "\" names a mesh that does not exist";
      return result;
    }
    const tinygltf::Mesh& mesh = m.meshes[static_cast<std::size_t>(src.mesh)];
    // A mesh used by several nodes is converted again for each, and its triangles are counted each
    // time: 12 triangles on two nodes add 24.
    for (const tinygltf::Primitive& p : mesh.primitives) {
      ModelPrimitive prim;
      std::string error;
      if (!ReadPrimitive(m, p, mesh.name, read, error, prim)) {
        // An empty `error` means the reader refused an accessor, so its message is taken from
        // result.error and given the source prefix.
        result.error = source + ": " + (error.empty() ? result.error : error);
        return result;
      }
      // Points and lines come back without a mesh and are left out.
      if (!prim.mesh) continue;
      model.triangles += prim.mesh->triangleCount();
      n.primitives.push_back(std::move(prim));
    }
  }
  // Without a default scene the first one is used; a file with no such scene takes every
  // parentless node as a root.
  const int scene = m.defaultScene >= 0 ? m.defaultScene : 0;
  if (static_cast<std::size_t>(scene) < m.scenes.size()) {
    // A listed node that has a parent is passed over, since it is already reached through that
    // parent.
    for (int root : m.scenes[static_cast<std::size_t>(scene)].nodes)
      if (root >= 0 && static_cast<std::size_t>(root) < model.nodes.size() &&
          model.nodes[static_cast<std::size_t>(root)].parent < 0)
        model.roots.push_back(root);
  } else {
    for (std::size_t i = 0; i < model.nodes.size(); ++i)
      if (model.nodes[i].parent < 0) model.roots.push_back(static_cast<int>(i));
  }
  // Model and file nodes share their indices, so a root finds its extras directly. If several
  // roots carry a box, the last one wins.
  for (int root : model.roots)
    if (auto box = Collider(m.nodes[static_cast<std::size_t>(root)].extras)) model.collider = box;
  result.model = std::move(model);
  return result;
}

// An unreadable file comes back as a result with an error that starts with the path, in the same
// form as the parse errors.
ModelResult LoadModelFile(const std::string& path) {
  ByteFile file = Files::ReadAllBytes(path);
  if (!file) {
    ModelResult r;
    r.error = path + ": " + (file.error.empty() ? std::string("cannot be read") : file.error);
    return r;
  }
  return ParseModel(file.bytes, path);
}

}  // namespace kestrova
