#pragma once
// GPU copies of meshes and textures and the framebuffers of render textures. Entries are
// made on first use and freed once the engine's object they copy is gone.

#include <memory>
#include <unordered_map>

#include "platform/backends/sdl_gl/gl.h"
#include "platform/mesh.h"
#include "platform/rendering/texture.h"

namespace kestrova {

struct GpuMesh {
  GLuint vao = 0, vertices = 0, indices = 0;
  GLsizei indexCount = 0;
};

struct GpuTarget {
  GLuint framebuffer = 0, color = 0, depth = 0;
  int width = 0, height = 0;
};

class GlResources {
 public:
  GlResources();
  ~GlResources();
  GlResources(const GlResources&) = delete;
  GlResources& operator=(const GlResources&) = delete;

  // The mesh's vertex array, with the shared instance buffer attached at locations 4-7.
  const GpuMesh& Mesh(const MeshPtr& mesh);
  // Uploads one model matrix per instance into the shared instance buffer.
  void UploadInstances(const float* matrices, int count);
  // A texture to sample: the picture of a Texture2D, the colour of a RenderTexture, or white.
  GLuint Texture(const TexturePtr& texture);
  GLuint white() const { return white_; }
  const GpuTarget& Target(const RenderTexturePtr& texture);

  // Frees copies whose source is gone; call once a frame.
  void Collect();

 private:
  template <class T, class G>
  struct Entry {
    std::weak_ptr<const T> source;
    G gpu;
    std::uint64_t version = 0;
  };
  std::unordered_map<const kestrova::Mesh*, Entry<kestrova::Mesh, GpuMesh>> meshes_;
  std::unordered_map<std::uint64_t, Entry<Texture2D, GLuint>> textures_;
  std::unordered_map<std::uint64_t, Entry<RenderTexture, GpuTarget>> targets_;
  GLuint instances_ = 0;
  GLsizeiptr instanceCapacity_ = 0;
  GLuint white_ = 0;
};

}  // namespace kestrova
