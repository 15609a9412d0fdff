/*
 * Builds the surroundings of a track as new root objects and sets the global sky and fog. Ground,
 * sea and cliffs get a mesh made for each call, while trees share one. Variation comes from a hash
 * of seed and index, so the same arguments give the same scenery again.
 */
#include "game/scenes/models/scenery.h"

#include <cmath>

#include "game/scenes/models/model_materials.h"
#include "game/scenes/models/shapes.h"

namespace kestrova::models {

namespace {
// A small deterministic hash noise, so scenery does not consume the game's random numbers.
float Hash(unsigned seed, int i) {
  // Unsigned arithmetic wraps by definition, so large seeds are fine and the result repeats
  // exactly.
  unsigned x = seed * 747796405u + static_cast<unsigned>(i) * 2891336453u;
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  // The low 24 bits fit a float exactly; dividing by their maximum gives 0 to 1, both ends
  // included.
  return static_cast<float>(x & 0xffffff) / float(0xffffff);
}

MeshPtr TreeMesh() {
  static MeshPtr mesh = [] {
    Mesh m;
    m.name = "Tree";
    AppendBox(m, {0, 0.9f, 0}, {0.18f, 0.9f, 0.18f}, {0.36f, 0.25f, 0.15f, 1});
    AppendCone(m, 1.6f, 2.6f, 7, {0.16f, 0.38f, 0.17f, 1},
               Matrix4x4::TRS({0, 1.5f, 0}, Quaternion::identity(), Vector3::one()));
    AppendCone(m, 1.15f, 2.2f, 7, {0.20f, 0.45f, 0.20f, 1},
               Matrix4x4::TRS({0, 3.0f, 0}, Quaternion::identity(), Vector3::one()));
    return std::make_shared<Mesh>(std::move(m));
  }();
  return mesh;
}
}  // namespace

GameObject* BuildGround(float size, Color color, float y) {
  GameObject* go = GameObject::Create("Ground");
  go->transform().SetPosition({0, y, 0});
  // The height function returns zero everywhere, which keeps the ground flat at y.
  auto mesh = std::make_shared<Mesh>(Terrain(size, size, 8, color, [](float, float) { return 0.0f; }));
  auto* r = go->AddComponent<MeshRenderer>(mesh, VertexColorMaterial());
  r->castShadows = false;
  return go;
}

GameObject* BuildSea(float size, float level) {
  GameObject* go = GameObject::Create("Sea");
  go->transform().SetPosition({0, level, 0});
  auto mesh = std::make_shared<Mesh>(Terrain(size, size, 4, Color::white(), [](float, float) { return 0.0f; }));
  auto* r = go->AddComponent<MeshRenderer>(mesh, SeaMaterial());
  r->castShadows = false;
  r->receiveShadows = false;
  return go;
}

GameObject* BuildCliffs(const std::vector<Vector3>& points, float height, unsigned seed) {
  GameObject* go = GameObject::Create("Cliffs");
  Mesh m;
  m.name = "Cliffs";
  const Color rock{0.52f, 0.47f, 0.40f, 1}, dark{0.40f, 0.36f, 0.31f, 1};
  // Writing i + 1 < size avoids unsigned underflow on an empty list. With fewer than two points
  // the object is still created, with no faces.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    Vector3 a = points[i], b = points[i + 1];
    Vector3 along = b - a;
    // The face looks towards up x along: points running along +z give a wall facing +x, so
    // reversing their order turns the cliff round.
    Vector3 side = Vector3::Cross(Vector3::up(), along).normalized();
    // Heights range from 0.7 to 1.2 times the given one. They are hashed by point, so the end of
    // one segment and the start of the next agree.
    float ha = height * (0.7f + 0.5f * Hash(seed, int(i))), hb = height * (0.7f + 0.5f * Hash(seed, int(i) + 1));
    float lean = 2.0f + 2.0f * Hash(seed + 7, int(i));
    Color c = (i & 1) ? rock : dark;
    // Face towards the road side, a slanted top, and the back.
    Vector3 ta = a + Vector3::up() * ha - side * lean, tb = b + Vector3::up() * hb - side * lean;
    AppendQuad(m, a, b, tb, ta, side, c);
    // The top runs 6 m further back and falls to 0.8 of the front height, for example from 9.5 m
    // to 7.6 m.
    Vector3 ba = a - side * (lean + 6), bb = b - side * (lean + 6);
    AppendQuad(m, ta, tb, bb + Vector3::up() * hb * 0.8f, ba + Vector3::up() * ha * 0.8f, Vector3::up(), rock);
  }
  auto* r = go->AddComponent<MeshRenderer>(std::make_shared<Mesh>(std::move(m)), VertexColorMaterial());
  r->castShadows = true;
  return go;
}

GameObject* BuildTrees(const std::vector<Vector3>& positions, unsigned seed) {
  GameObject* root = GameObject::Create("Trees");
  MeshPtr mesh = TreeMesh();
  for (std::size_t i = 0; i < positions.size(); ++i) {
    GameObject* t = GameObject::Create("Tree");
    t->transform().SetParent(&root->transform(), false);
    float s = 0.8f + 0.6f * Hash(seed, int(i));
    t->transform().SetLocalPosition(positions[i]);
    // The shifted seed keeps a tree's turn independent of its size. The mesh is 5.2 m tall, so
    // scales of 0.8 to 1.4 give about 4.2 to 7.3 m.
    t->transform().SetLocalRotation(Quaternion::AngleAxis(360 * Hash(seed + 3, int(i)), Vector3::up()));
    t->transform().SetLocalScale({s, s, s});
    t->AddComponent<MeshRenderer>(mesh, VertexColorMaterial());
  }
  return root;
}

void ApplySky(SkyLook look) {
  RenderSettings& rs = RenderSettings::current();
  // The settings are global, so they are reset first to keep values from an earlier scene out of
  // this one.
  rs.Reset();
  rs.fog = true;
  if (look == SkyLook::Circuit) {
    rs.skyTopColor = {0.22f, 0.45f, 0.82f, 1};
    rs.skyHorizonColor = {0.75f, 0.84f, 0.93f, 1};
    // Same colour as the horizon, so distant scenery fades into the sky.
    rs.fogColor = {0.75f, 0.84f, 0.93f, 1};
    rs.fogStartDistance = 250;
    rs.fogEndDistance = 1600;
    rs.skyClouds = 0.45f;
  } else {
    rs.skyTopColor = {0.18f, 0.42f, 0.78f, 1};
    rs.skyHorizonColor = {0.82f, 0.86f, 0.90f, 1};
    rs.fogColor = {0.80f, 0.85f, 0.90f, 1};
    rs.fogStartDistance = 300;
    rs.fogEndDistance = 2200;
    rs.skyClouds = 0.35f;
  }
}

GameObject* BuildSun(Vector3 euler) {
  GameObject* go = GameObject::Create("Sun");
  // Only the rotation is set, because a directional light has no use for a position.
  go->transform().SetRotation(Quaternion::Euler(euler));
  auto* light = go->AddComponent<Light>();
  light->color = {1, 0.96f, 0.88f, 1};
  light->intensity = 1.0f;
  return go;
}

}  // namespace kestrova::models
