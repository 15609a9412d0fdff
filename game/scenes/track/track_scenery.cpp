#include "game/scenes/track/track_scenery.h"

#include <cmath>
#include <cstdint>

#include "game/scenes/models/shapes.h"

namespace kestrova {

namespace {

// A fixed pseudo-random value in [0, 1) for an index, so scenery never changes between builds.
float Scatter(int index, int salt) {
  std::uint32_t h = static_cast<std::uint32_t>(index) * 2654435761u ^ static_cast<std::uint32_t>(salt) * 40503u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return static_cast<float>(h & 0xFFFFu) / 65536.0f;
}

float Yaw(const TrackInterface& ti) { return std::atan2(ti.look().x, ti.look().z) * 57.29578f; }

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
  if (kind == "trees") return Color{0.16f, 0.42f, 0.18f, 1};
  if (kind == "stands") return Color{0.75f, 0.75f, 0.8f, 1};
  if (kind == "cliff") return Color{0.55f, 0.5f, 0.42f, 1};
  if (kind == "sea") return Color{0.1f, 0.3f, 0.6f, 1};
  if (kind == "tunnel") return Color{0.4f, 0.38f, 0.36f, 1};
  return Color{0.5f, 0.48f, 0.45f, 1};
}

Mesh BuildSceneryMesh(const RaceTrackChain& chain, const TrackSceneryRange& range) {
  Mesh mesh;
  mesh.name = range.kind + " " + std::to_string(range.firstInterface) + "-" + std::to_string(range.lastInterface);
  int first = range.firstInterface, last = range.lastInterface;
  if (first < 0 || last >= chain.GetInterfaceCount() || first > last) return mesh;
  if (range.kind == "cliff") {
    AppendBand(mesh, chain, first, last, 1.0f, 12.0f, 30.0f);
  } else if (range.kind == "sea") {
    AppendBand(mesh, chain, first, last, -1.0f, 200.0f, -12.0f);
  } else if (range.kind == "tunnel") {
    AppendRoof(mesh, chain, first, last, 6.5f);
  } else if (range.kind == "trees" || range.kind == "rocks" || range.kind == "stands") {
    // Vertex colours stay white: the material gives each kind its colour.
    const Color white = Color::white();
    for (int i = first; i <= last; ++i) {
      const TrackInterface& ti = *chain.GetInterface(i);
      for (float side : {-1.0f, 1.0f}) {
        Vector3 wall = side < 0 ? ti.leftWallNode() : ti.rightWallNode();
        if (range.kind == "stands") {
          if (side < 0 || i % 2 != 0) continue;
          Matrix4x4 place =
              Matrix4x4::TRS(wall + ti.right() * 12.0f, Quaternion::AngleAxis(Yaw(ti), Vector3::up()), Vector3::one());
          models::AppendBox(mesh, {0, 3, 0}, {4, 3, 9}, white, place);
          continue;
        }
        if (Scatter(i, side < 0 ? 1 : 2) > 0.55f) continue;
        Vector3 foot = wall + ti.right() * (side * (5.0f + Scatter(i, 3) * 15.0f));
        Matrix4x4 place =
            Matrix4x4::TRS(foot, Quaternion::AngleAxis(Scatter(i, 6) * 90.0f, Vector3::up()), Vector3::one());
        if (range.kind == "trees") {
          float h = 5.0f + Scatter(i, 4) * 6.0f;
          models::AppendBox(mesh, {0, h * 0.2f, 0}, {0.25f, h * 0.2f, 0.25f}, white, place);
          models::AppendCone(mesh, 1.6f + Scatter(i, 5), h * 0.7f, 6, white,
                             place * Matrix4x4::TRS({0, h * 0.3f, 0}, Quaternion::identity(), Vector3::one()));
        } else {
          float h = 0.8f + Scatter(i, 4) * 2.0f, r = 1.0f + Scatter(i, 5) * 1.5f;
          models::AppendBox(mesh, {0, h * 0.5f, 0}, {r, h * 0.5f, r}, white, place);
        }
      }
    }
  }
  return mesh;
}

}  // namespace kestrova
