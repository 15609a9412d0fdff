#include "game/scenes/models/props.h"

#include <cmath>
#include <map>
#include <mutex>

#include "game/scenes/models/shapes.h"

namespace kestrova::models {

namespace {

Matrix4x4 At(Vector3 p, float yaw = 0.0f, Vector3 scale = Vector3::one()) {
  return Matrix4x4::TRS(p, Quaternion::AngleAxis(yaw, Vector3::up()), scale);
}

// A round crown from two cones base to base.
void AppendCrown(Mesh& m, Vector3 centre, float radius, float height, Color colour) {
  AppendCone(m, radius, height * 0.55f, 7, colour, At(centre));
  AppendCone(m, radius, height * 0.45f, 7, colour * 0.85f,
             Matrix4x4::TRS(centre, Quaternion::AngleAxis(180, Vector3::right()), Vector3::one()));
}

Mesh Build(const std::string& kind) {
  Mesh m;
  m.name = kind;
  const Color bark{0.33f, 0.24f, 0.16f, 1}, pine{0.13f, 0.30f, 0.15f, 1}, leaf{0.24f, 0.42f, 0.17f, 1};
  if (kind == "conifer") {
    AppendBox(m, {0, 1.0f, 0}, {0.2f, 1.0f, 0.2f}, bark);
    for (int k = 0; k < 3; ++k)
      AppendCone(m, 2.4f - 0.6f * k, 3.4f - 0.5f * k, 8, pine * (1.0f + 0.12f * k), At({0, 1.6f + 2.0f * k, 0}));
  } else if (kind == "broadleaf") {
    AppendBox(m, {0, 1.6f, 0}, {0.25f, 1.6f, 0.25f}, bark);
    AppendCrown(m, {0, 4.6f, 0}, 3.0f, 5.0f, leaf);
    AppendCrown(m, {1.3f, 4.0f, 0.6f}, 1.9f, 3.2f, leaf * 1.1f);
  } else if (kind == "poplar") {
    AppendBox(m, {0, 1.0f, 0}, {0.18f, 1.0f, 0.18f}, bark);
    AppendCrown(m, {0, 6.0f, 0}, 1.4f, 9.0f, Color{0.30f, 0.45f, 0.18f, 1});
  } else if (kind == "bush") {
    AppendCrown(m, {0, 0.7f, 0}, 1.4f, 1.6f, Color{0.22f, 0.36f, 0.14f, 1});
    AppendCrown(m, {0.9f, 0.5f, 0.4f}, 0.9f, 1.1f, Color{0.26f, 0.40f, 0.16f, 1});
  } else if (kind == "boulder") {
    // A lumpy stone from a squashed, turned hull.
    const Vector3 c[8] = {{-1.1f, 0, -0.9f},    {1.2f, 0, -1.0f},    {1.0f, 0, 1.1f},    {-0.9f, 0, 1.0f},
                          {-0.7f, 1.3f, -0.5f}, {0.6f, 1.5f, -0.7f}, {0.8f, 1.1f, 0.6f}, {-0.5f, 1.4f, 0.7f}};
    AppendHull(m, c, Color{0.9f, 0.88f, 0.85f, 1});
  } else if (kind == "house") {
    AppendBox(m, {0, 3.0f, 0}, {4.0f, 3.0f, 5.0f}, Color::white());
  } else if (kind == "roof") {
    // A pitched roof over the house, ridge along z.
    const Vector3 c[8] = {{-4.6f, 6.0f, -5.5f},  {4.6f, 6.0f, -5.5f},  {4.6f, 6.0f, 5.5f},  {-4.6f, 6.0f, 5.5f},
                          {-0.05f, 9.0f, -5.5f}, {0.05f, 9.0f, -5.5f}, {0.05f, 9.0f, 5.5f}, {-0.05f, 9.0f, 5.5f}};
    AppendHull(m, c, Color::white());
  } else if (kind == "stand") {
    // Stepped seating rising away from the road (which is to -x), a back wall and a roof.
    const Color concrete{0.75f, 0.75f, 0.74f, 1};
    const Color seats[2] = {{0.15f, 0.3f, 0.7f, 1}, {0.85f, 0.85f, 0.88f, 1}};
    for (int row = 0; row < 7; ++row) {
      AppendBox(m, {-4.0f + row * 1.3f, 0.45f + row * 0.9f, 0}, {0.65f, 0.45f + row * 0.9f, 14.0f}, concrete);
      AppendBox(m, {-4.2f + row * 1.3f, 1.05f + row * 1.8f * 0.5f + 0.35f * row, 0}, {0.3f, 0.2f, 13.8f},
                seats[row % 2]);
    }
    AppendBox(m, {5.5f, 4.5f, 0}, {0.3f, 4.5f, 14.0f}, concrete);
    AppendBox(m, {1.0f, 9.2f, 0}, {5.5f, 0.2f, 14.5f}, Color{0.55f, 0.56f, 0.6f, 1});
    for (float z : {-13.5f, 0.0f, 13.5f}) AppendBox(m, {5.2f, 4.6f, z}, {0.2f, 4.6f, 0.2f}, concrete);
  } else if (kind == "pits") {
    // A garage block: open doors onto the pit lane (to -x) under a flat roof.
    const Color wall{0.82f, 0.82f, 0.8f, 1}, door{0.12f, 0.12f, 0.14f, 1}, stripe{0.8f, 0.1f, 0.1f, 1};
    AppendBox(m, {3.0f, 3.0f, 0}, {3.0f, 3.0f, 10.0f}, wall);
    for (float z : {-6.0f, 0.0f, 6.0f}) AppendBox(m, {-0.02f, 1.6f, z}, {0.05f, 1.6f, 2.3f}, door);
    AppendBox(m, {3.0f, 5.7f, 0}, {3.05f, 0.3f, 10.02f}, stripe);
  } else if (kind == "tyres") {
    // Stacks of tyres, seven along z, four high, the middle row painted white.
    for (int s = 0; s < 7; ++s)
      for (int h = 0; h < 4; ++h)
        AppendCylinder(m, 0.36f, 0.26f, 8, h == 2 ? Color{0.85f, 0.85f, 0.85f, 1} : Color{0.06f, 0.06f, 0.07f, 1},
                       Color{0.12f, 0.12f, 0.13f, 1},
                       Matrix4x4::TRS({0, 0.13f + h * 0.27f, -2.25f + s * 0.75f},
                                      Quaternion::AngleAxis(90, Vector3::forward()), Vector3::one()));
  } else if (kind == "lamp") {
    // A street lamp on the roadside, its arm over the road (to -x).
    const Color steel{0.35f, 0.36f, 0.38f, 1};
    AppendBox(m, {0, 3.5f, 0}, {0.08f, 3.5f, 0.08f}, steel);
    AppendBox(m, {-0.8f, 6.95f, 0}, {0.8f, 0.05f, 0.06f}, steel);
    AppendBox(m, {-1.5f, 6.85f, 0}, {0.25f, 0.06f, 0.12f}, Color{1.0f, 0.95f, 0.75f, 1});
  } else if (kind == "tunnel_light") {
    AppendBox(m, {0, 0, 0}, {0.6f, 0.06f, 0.2f}, Color{1.0f, 0.9f, 0.6f, 1});
  } else {
    return {};
  }
  return m;
}

}  // namespace

const std::vector<PropKind>& PropKinds() {
  static const std::vector<PropKind> kinds = {
      {"conifer", "", "Vegetation"}, {"broadleaf", "", "Vegetation"}, {"poplar", "", "Vegetation"},
      {"bush", "", "Vegetation"},    {"boulder", "rock", "Rocks"},    {"house", "house", "Extra"},
      {"roof", "roof", "Extra"},     {"stand", "", "Extra"},          {"pits", "", "Extra"},
      {"tyres", "", "RoadSide"},     {"lamp", "", "RoadSide"},        {"tunnel_light", "", "RoadSide"},
  };
  return kinds;
}

MeshPtr PropMesh(const std::string& kind) {
  // Scenes load on a worker thread while another may be built: guard the shared cache.
  static std::mutex guard;
  static std::map<std::string, MeshPtr> cache;
  std::lock_guard<std::mutex> lock(guard);
  auto it = cache.find(kind);
  if (it != cache.end()) return it->second;
  Mesh m = Build(kind);
  MeshPtr mesh = m.vertices.empty() ? nullptr : std::make_shared<Mesh>(std::move(m));
  cache.emplace(kind, mesh);
  return mesh;
}

}  // namespace kestrova::models
