#include "game/track/track_meshes.h"

#include <algorithm>

#include "game/track/chain_index.h"

namespace kestrova {

namespace {

// Consecutive interfaces first-1 .. last of a closed chain, as the sections first .. last use
// them, with the distance walked along their centres from the first one (for texture lengths).
template <class Fn>
void ForEachSectionEnd(const RaceTrackChain& chain, int firstSection, int lastSection, Fn&& fn) {
  int n = chain.GetInterfaceCount();
  float along = 0.0f;
  Vector3 previousCentre;
  for (int s = firstSection - 1; s <= lastSection; ++s) {
    const TrackInterface& ti = *chain.GetInterface(WrapIndex(s, n));
    bool first = s == firstSection - 1;
    if (!first) along += Vector3::Distance(previousCentre, ti.position());
    previousCentre = ti.position();
    fn(ti, first, along);
  }
}

void AddQuad(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  // a-b the near edge, c-d the far one; clockwise from the front.
  mesh.triangles.insert(mesh.triangles.end(), {a, c, d, a, d, b});
}

}  // namespace

Mesh BuildRoadMesh(const RaceTrackChain& chain, int firstSection, int lastSection, float textureLength) {
  Mesh mesh;
  mesh.name = "Road " + std::to_string(firstSection) + "-" + std::to_string(lastSection);
  if (chain.GetInterfaceCount() < 2) return mesh;
  ForEachSectionEnd(chain, firstSection, lastSection, [&](const TrackInterface& ti, bool first, float along) {
    auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back(ti.leftWallNode());
    mesh.vertices.push_back(ti.rightWallNode());
    mesh.normals.push_back(ti.up());
    mesh.normals.push_back(ti.up());
    float v = along / textureLength;
    mesh.uv.push_back({0.0f, v});
    mesh.uv.push_back({1.0f, v});
    if (!first) AddQuad(mesh, base - 2, base - 1, base, base + 1);
  });
  return mesh;
}

Mesh BuildWallMesh(const RaceTrackChain& chain, int firstSection, int lastSection, float height) {
  Mesh mesh;
  mesh.name = "Walls " + std::to_string(firstSection) + "-" + std::to_string(lastSection);
  if (chain.GetInterfaceCount() < 2) return mesh;
  ForEachSectionEnd(chain, firstSection, lastSection, [&](const TrackInterface& ti, bool first, float along) {
    auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    Vector3 lift = Vector3::up() * height;
    // Left wall faces right (onto the road), right wall faces left.
    mesh.vertices.insert(mesh.vertices.end(),
                         {ti.leftWallNode(), ti.leftWallNode() + lift, ti.rightWallNode(), ti.rightWallNode() + lift});
    mesh.normals.insert(mesh.normals.end(), {ti.right(), ti.right(), -ti.right(), -ti.right()});
    // One barrier texture every 8 m: its posts stand 2 m apart.
    float u = along / 8.0f;
    mesh.uv.insert(mesh.uv.end(), {{u, 0.0f}, {u, 1.0f}, {u, 0.0f}, {u, 1.0f}});
    if (!first) {
      // Left: bottom-to-top edges, seen from the road side.
      mesh.triangles.insert(mesh.triangles.end(), {base - 4, base - 3, base + 1, base - 4, base + 1, base});
      mesh.triangles.insert(mesh.triangles.end(), {base - 2, base + 2, base + 3, base - 2, base + 3, base - 1});
    }
  });
  return mesh;
}

std::vector<TrackMeshPiece> BuildTrackPieces(const RaceTrackChain& chain, const TrackMeshOptions& options) {
  std::vector<TrackMeshPiece> pieces;
  int n = chain.GetInterfaceCount();
  if (n < 2) return pieces;
  int group = std::max(options.interfacesPerPiece, 1);
  // Sections 1 .. n-1 in groups, then section 0 (last interface back to the first) closes the last.
  for (int first = 1; first <= n; first += group) {
    int last = std::min(first + group - 1, n);
    TrackMeshPiece piece;
    piece.firstSection = first;
    piece.lastSection = last == n ? 0 : last;
    piece.road = BuildRoadMesh(chain, first, last, options.textureLength);
    piece.walls = BuildWallMesh(chain, first, last, options.wallHeight);
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

Mesh BuildGroundMesh(const RaceTrackChain& chain, float margin, float drop) {
  Mesh mesh;
  mesh.name = "Ground";
  if (chain.GetInterfaceCount() == 0) return mesh;
  Vector3 lo = chain.GetInterface(0)->position(), hi = lo;
  for (int i = 0; i < chain.GetInterfaceCount(); ++i) {
    lo = Vector3::Min(lo, chain.GetInterface(i)->position());
    hi = Vector3::Max(hi, chain.GetInterface(i)->position());
  }
  float y = lo.y - drop;
  mesh.vertices = {{lo.x - margin, y, lo.z - margin},
                   {hi.x + margin, y, lo.z - margin},
                   {lo.x - margin, y, hi.z + margin},
                   {hi.x + margin, y, hi.z + margin}};
  mesh.normals.assign(4, Vector3::up());
  float su = (hi.x - lo.x + 2 * margin) / 20.0f, sv = (hi.z - lo.z + 2 * margin) / 20.0f;
  mesh.uv = {{0, 0}, {su, 0}, {0, sv}, {su, sv}};
  AddQuad(mesh, 0, 1, 2, 3);
  return mesh;
}

}  // namespace kestrova
