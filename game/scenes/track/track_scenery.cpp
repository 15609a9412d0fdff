#include "game/scenes/track/track_scenery.h"

#include <cmath>
#include <cstdint>

namespace kestrova {

namespace {

// A band beside the road from the wall outward (side -1 left, +1 right), `rise` metres up at
// its outer edge: a cliff face when it rises, the sea shelf when it drops.
void AppendBand(Mesh& mesh, const RaceTrackChain& chain, int first, int last, float side, float width, float rise) {
  for (int i = first; i <= last; ++i) {
    const TrackInterface& ti = *chain.GetInterface(i);
    Vector3 wall = side < 0 ? ti.leftWallNode() : ti.rightWallNode();
    Vector3 outward = ti.right() * side;
    auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back(wall + outward * 0.5f);
    mesh.vertices.push_back(wall + outward * width + Vector3::up() * rise);
    mesh.uv.push_back({0.0f, i * 0.2f});
    mesh.uv.push_back({1.0f, i * 0.2f});
    if (i > first) {
      // Faces the road on both sides: swap the winding on the right.
      if (side < 0)
        mesh.triangles.insert(mesh.triangles.end(), {base - 2, base - 1, base + 1, base - 2, base + 1, base});
      else
        mesh.triangles.insert(mesh.triangles.end(), {base - 2, base, base + 1, base - 2, base + 1, base - 1});
    }
  }
  mesh.RecalculateNormals();
}

void AppendRoof(Mesh& mesh, const RaceTrackChain& chain, int first, int last, float height) {
  for (int i = first; i <= last; ++i) {
    const TrackInterface& ti = *chain.GetInterface(i);
    Vector3 up = Vector3::up() * height;
    auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    // Roof over the road and the two tunnel sides, each facing the road.
    mesh.vertices.insert(mesh.vertices.end(),
                         {ti.leftWallNode() - ti.right() * 0.5f, ti.leftWallNode() - ti.right() * 0.5f + up,
                          ti.rightWallNode() + ti.right() * 0.5f + up, ti.rightWallNode() + ti.right() * 0.5f});
    mesh.uv.insert(mesh.uv.end(), {{0, i * 0.2f}, {0.3f, i * 0.2f}, {0.7f, i * 0.2f}, {1, i * 0.2f}});
    if (i > first)
      for (std::uint32_t k = 0; k < 3; ++k) {
        std::uint32_t a = base - 4 + k, b = base - 4 + k + 1, c = base + k, d = base + k + 1;
        mesh.triangles.insert(mesh.triangles.end(), {a, b, d, a, d, c});
      }
  }
  mesh.RecalculateNormals();
}

}  // namespace

Color SceneryColor(const std::string& kind) {
  // Textured (rock, concrete): a light tint only.
  if (kind == "cliff") return Color{1.45f, 1.4f, 1.3f, 1};
  if (kind == "tunnel") return Color{0.75f, 0.74f, 0.72f, 1};
  return Color::white();
}

Mesh BuildSceneryMesh(const RaceTrackChain& chain, const TrackSceneryRange& range) {
  Mesh mesh;
  mesh.name = range.kind + " " + std::to_string(range.firstInterface) + "-" + std::to_string(range.lastInterface);
  int first = range.firstInterface, last = range.lastInterface;
  if (first < 0 || last >= chain.GetInterfaceCount() || first > last) return mesh;
  if (range.kind == "cliff") {
    AppendBand(mesh, chain, first, last, 1.0f, 12.0f, 30.0f);
  } else if (range.kind == "tunnel") {
    AppendRoof(mesh, chain, first, last, 6.5f);
  }
  return mesh;
}

}  // namespace kestrova
