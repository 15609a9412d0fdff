#pragma once
// A triangle mesh: positions with optional normals, texture coordinates and colours, and
// triangles as index triples (clockwise seen from the front, in the left-handed convention).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/math.h"

namespace kestrova {

struct Mesh {
  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;  // empty or one per vertex
  std::vector<Vector2> uv;       // empty or one per vertex
  std::vector<Color> colors;     // empty or one per vertex
  std::vector<std::uint32_t> triangles;

  int vertexCount() const { return static_cast<int>(vertices.size()); }
  int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
  // The box around the vertices, worked out on first use and kept while the vertex list keeps
  // its storage and count. After changing vertices, call RecalculateBounds: renderers keep the
  // box they have until its version changes. Safe to call from several threads.
  Bounds bounds() const;
  void RecalculateBounds() { boundsCache_.Reset(); }
  // Grows whenever the box may have changed (RecalculateBounds, or a new vertex list found).
  std::uint64_t boundsVersion() const { return boundsCache_.version(); }
  // Smooth normals from the triangles, weighted by area.
  void RecalculateNormals();
  // Appends another mesh's geometry, moved by a transform matrix.
  void Append(const Mesh& other, const Matrix4x4& transform = Matrix4x4::identity());
  // True when every index is in range and every attribute list is empty or full.
  bool IsValid() const;

 private:
  // Copies start without a cached box: they own other vertex storage.
  class BoundsCache {
   public:
    BoundsCache() = default;
    BoundsCache(const BoundsCache&) {}
    BoundsCache& operator=(const BoundsCache&) {
      Reset();
      return *this;
    }
    void Reset() {
      valid_.store(false, std::memory_order_release);
      version_.fetch_add(1, std::memory_order_relaxed);
    }
    Bounds Get(const std::vector<Vector3>& vertices) const;
    std::uint64_t version() const { return version_.load(std::memory_order_relaxed); }

   private:
    // Read without the lock once valid: only the mesh's owner changes its vertices, never
    // while others read it.
    mutable std::atomic<bool> valid_{false};
    mutable std::atomic<std::uint64_t> version_{0};
    mutable std::mutex mutex_;
    mutable Bounds bounds_;
    mutable const Vector3* data_ = nullptr;
    mutable std::size_t size_ = 0;
  };
  BoundsCache boundsCache_;
};

using MeshPtr = std::shared_ptr<const Mesh>;

}  // namespace kestrova
