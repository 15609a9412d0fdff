/*
 * Caches a mesh's bounding box, builds smooth normals, merges meshes and checks their lists. The
 * box is worked out lazily by BoundsCache::Get, and Append drops it after adding vertices.
 * RecalculateNormals skips bad indices, whereas IsValid reports them.
 */
#include "platform/mesh/mesh.h"

namespace kestrova {

namespace {
Bounds BoxAround(const std::vector<Vector3>& vertices) {
  if (vertices.empty()) return {};
  // Starting from the first vertex rather than from zero keeps the origin out of the box when the
  // mesh lies away from it.
  Vector3 lo = vertices[0], hi = vertices[0];
  for (const Vector3& v : vertices) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  return Bounds::FromMinMax(lo, hi);
}
}  // namespace

Bounds Mesh::BoundsCache::Get(const std::vector<Vector3>& vertices) const {
  auto current = [&] {
    return valid_.load(std::memory_order_acquire) && data_ == vertices.data() && size_ == vertices.size();
  };
  if (current()) return bounds_;
  std::lock_guard lock(mutex_);
  // Tested again under the lock, because another thread may have filled the cache while this one
  // waited.
  if (!current()) {
    valid_.store(false, std::memory_order_relaxed);
    bounds_ = BoxAround(vertices);
    data_ = vertices.data();
    size_ = vertices.size();
    version_.fetch_add(1, std::memory_order_relaxed);
    // Set last, with release order: a reader whose acquire load sees true also sees the box,
    // pointer and count written above.
    valid_.store(true, std::memory_order_release);
  }
  return bounds_;
}

Bounds Mesh::bounds() const { return boundsCache_.Get(vertices); }

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3{});
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    std::uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // Clockwise winding seen from the front in a left-handed frame.
    Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    // The cross product is left at its full length, twice the triangle's area, so larger triangles
    // pull the shared normal more.
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  // Vertices with no usable triangle have a zero sum and get up instead.
  for (Vector3& n : normals) n = n.sqrMagnitude() > 0 ? n.normalized() : Vector3::up();
}

void Mesh::Append(const Mesh& other, const Matrix4x4& transform) {
  const auto base = static_cast<std::uint32_t>(vertices.size());
  // Must be read before vertices are added: an empty mesh may take over normals, but one that has
  // vertices without normals must not gain a partial list.
  const bool hadNormals = !normals.empty() || vertices.empty();
  for (const Vector3& v : other.vertices) vertices.push_back(transform.MultiplyPoint3x4(v));
  if (hadNormals && !other.normals.empty())
    for (const Vector3& n : other.normals) normals.push_back(transform.MultiplyVector(n).normalized());
  if (!other.uv.empty()) uv.insert(uv.end(), other.uv.begin(), other.uv.end());
  if (!other.colors.empty()) colors.insert(colors.end(), other.colors.begin(), other.colors.end());
  // Indices shift past the vertices already here: with 4 present, the other mesh's index 2 becomes
  // 6.
  for (std::uint32_t t : other.triangles) triangles.push_back(base + t);
  RecalculateBounds();
}

bool Mesh::IsValid() const {
  auto fits = [this](std::size_t n) { return n == 0 || n == vertices.size(); };
  if (!fits(normals.size()) || !fits(uv.size()) || !fits(colors.size())) return false;
  if (triangles.size() % 3 != 0) return false;
  for (std::uint32_t t : triangles)
    if (t >= vertices.size()) return false;
  return true;
}

}  // namespace kestrova
