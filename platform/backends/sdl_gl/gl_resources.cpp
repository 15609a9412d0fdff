/*
 * Keeps OpenGL objects for engine meshes, pictures and render textures in three maps, built on
 * first request and returned from the map afterwards. Each entry holds a weak pointer to its
 * source, so the cache does not keep the source alive, and Collect deletes entries whose source
 * has expired. The mesh vertex arrays share one instance buffer, which UploadInstances fills
 * before a draw reads it. The GL context must be current for construction, lookups and
 * destruction.
 */
#include "platform/backends/sdl_gl/gl_resources.h"

#include <vector>

#include "platform/log.h"

namespace kestrova {

namespace {
void FreeMesh(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vertices);
  glDeleteBuffers(1, &m.indices);
}

void FreeTarget(GpuTarget& t) {
  glDeleteFramebuffers(1, &t.framebuffer);
  glDeleteTextures(1, &t.color);
  glDeleteRenderbuffers(1, &t.depth);
}

// Null pixels reserve storage without filling it, as a render target needs. Without mipmaps the
// plain linear filter is required, since a mipmap filter would make the texture incomplete. The
// new texture stays bound to the active unit.
GLuint MakeTexture(int w, int h, const void* pixels, bool mipmaps, TextureWrap wrap = TextureWrap::Clamp) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint mode = wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  return t;
}
}  // namespace

GlResources::GlResources() {
  glGenBuffers(1, &instances_);
  const unsigned char white[4] = {255, 255, 255, 255};
  white_ = MakeTexture(1, 1, white, false);
}

GlResources::~GlResources() {
  for (auto& [k, e] : meshes_) FreeMesh(e.gpu);
  for (auto& [k, e] : textures_) glDeleteTextures(1, &e.gpu);
  for (auto& [k, e] : targets_) FreeTarget(e.gpu);
  glDeleteBuffers(1, &instances_);
  glDeleteTextures(1, &white_);
}

// The map is keyed by address, and a new mesh can be given the address of a destroyed one. The
// expired check catches that and rebuilds instead of returning the old mesh's buffers.
const GpuMesh& GlResources::Mesh(const MeshPtr& mesh) {
  auto it = meshes_.find(mesh.get());
  if (it != meshes_.end() && !it->second.source.expired()) return it->second.gpu;
  if (it != meshes_.end()) {
    FreeMesh(it->second.gpu);
    meshes_.erase(it);
  }
  // Interleaved: position 3, normal 3, uv 2, colour 4.
  const kestrova::Mesh& m = *mesh;
  std::vector<float> data;
  data.reserve(m.vertices.size() * 12);
  for (std::size_t i = 0; i < m.vertices.size(); ++i) {
    Vector3 p = m.vertices[i];
    // Attribute arrays shorter than the vertex list are filled up with defaults, so each vertex
    // still contributes 12 floats.
    Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3::up();
    Vector2 uv = i < m.uv.size() ? m.uv[i] : Vector2::zero();
    Color c = i < m.colors.size() ? m.colors[i] : Color::white();
    data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
  }
  std::vector<std::uint32_t> indices;
  indices.reserve(m.triangles.size());
  // An index past the last vertex becomes 0: with 4 vertices, 9 turns into 0 instead of reading
  // beyond the buffer.
  for (std::uint32_t idx : m.triangles) indices.push_back(idx < m.vertices.size() ? idx : 0);

  GpuMesh g;
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vertices);
  glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  const GLsizei stride = 12 * sizeof(float);
  const int sizes[4] = {3, 3, 2, 4};
  std::size_t offset = 0;
  for (int a = 0; a < 4; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset * sizeof(float)));
    offset += sizes[a];
  }
  // glVertexAttribPointer records the buffer bound at that moment, so the instance buffer must be
  // bound first. A mat4 takes four locations, one vec4 column each, and the divisor of 1 advances
  // them once per instance instead of once per vertex.
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  for (int c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(4 + c);
    glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, 16 * sizeof(float),
                          reinterpret_cast<void*>(c * 4 * sizeof(float)));
    glVertexAttribDivisor(4 + c, 1);
  }
  glGenBuffers(1, &g.indices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  g.indexCount = static_cast<GLsizei>(indices.size());
  // The index buffer binding is part of the vertex array, so the array is unbound before later
  // code can change it.
  glBindVertexArray(0);
  auto& e = meshes_[mesh.get()];
  e.source = mesh;
  e.gpu = g;
  return e.gpu;
}

void GlResources::UploadInstances(const float* matrices, int count) {
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  GLsizeiptr bytes = static_cast<GLsizeiptr>(count) * 16 * sizeof(float);
  // Reserving double avoids frequent reallocation: 10 matrices take 640 bytes and reserve 1280, so
  // 20 fit later. The buffer name does not change, which keeps the vertex arrays that refer to it
  // valid.
  if (bytes > instanceCapacity_) {
    instanceCapacity_ = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, matrices);
}

GLuint GlResources::Texture(const TexturePtr& texture) {
  if (!texture) return white_;
  if (auto rt = std::dynamic_pointer_cast<RenderTexture>(texture)) return Target(rt).color;
  auto pic = std::dynamic_pointer_cast<Texture2D>(texture);
  if (!pic) return white_;
  auto& e = textures_[pic->id()];
  // A new entry starts with gpu 0, so the first test forces an upload even if the picture's
  // version is also 0.
  if (e.gpu && e.version == pic->version()) return e.gpu;
  if (e.gpu) glDeleteTextures(1, &e.gpu);
  e.source = pic;
  e.version = pic->version();
  e.gpu = MakeTexture(pic->width(), pic->height(), pic->pixels().data(), true, pic->wrap);
  return e.gpu;
}

// The size is taken once, when the target is built. Building leaves the default framebuffer bound,
// so a caller that wants to draw into the target must bind it after this call.
const GpuTarget& GlResources::Target(const RenderTexturePtr& texture) {
  auto& e = targets_[texture->id()];
  if (e.gpu.framebuffer) return e.gpu;
  e.source = texture;
  GpuTarget& t = e.gpu;
  t.width = texture->width();
  t.height = texture->height();
  t.color = MakeTexture(t.width, t.height, nullptr, false);
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t.width, t.height);
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("Render texture " + texture->name + " could not be made a drawing target");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return t;
}

namespace {
template <class Map, class Free>
void Prune(Map& map, Free free) {
  for (auto it = map.begin(); it != map.end();) {
    if (it->second.source.expired()) {
      free(it->second.gpu);
      it = map.erase(it);
    } else {
      ++it;
    }
  }
}
}  // namespace

void GlResources::Collect() {
  Prune(meshes_, FreeMesh);
  Prune(textures_, [](GLuint& t) { glDeleteTextures(1, &t); });
  Prune(targets_, FreeTarget);
}

}  // namespace kestrova
