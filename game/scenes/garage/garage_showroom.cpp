/*
 * Sets the scene-wide render settings, then builds the hall under one root object from meshes made
 * in code. GarageAnchorPlacements is read twice, for the glow in the floor's vertex colours and
 * for the turntables, so the pools of light stay under the discs. Each turntable carries a
 * component that looks up the game manager's anchor of the same index on every update and turns
 * both by one step, pausing while the selected car is on that anchor.
 */
#include "game/scenes/garage/garage_showroom.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/core/car_custo.h"
#include "game/core/game_manager.h"
#include "game/scenes/models/shapes.h"
#include "platform/rendering.h"
#include "platform/scheduling.h"

namespace kestrova {

namespace {
constexpr float kSpotRadius = 2.9f;

MeshRenderer* AddMesh(GameObject& object, Mesh mesh, MaterialPtr material) {
  return object.AddComponent<MeshRenderer>(std::make_shared<Mesh>(std::move(mesh)), std::move(material));
}

// A grid whose vertex colours brighten near the display spots, so the floor reads as lit
// by spotlights over the cars.
Mesh LitFloor() {
  // 68 by 44 cells need 69 by 45 vertices, hence the <= in the vertex loops. The grid covers x
  // from -34 to 34 and z from -20 to 24.
  constexpr int kColumns = 68, kRows = 44;
  constexpr float kCell = 1.0f, kX0 = -34, kZ0 = -20;
  const Color base{0.13f, 0.14f, 0.16f, 1}, lit{0.36f, 0.37f, 0.40f, 1};
  Mesh floor;
  floor.name = "GarageFloor";
  for (int r = 0; r <= kRows; ++r)
    for (int c = 0; c <= kColumns; ++c) {
      Vector3 p{kX0 + c * kCell, 0, kZ0 + r * kCell};
      float glow = 0;
      for (const AnchorPlacement& spot : GarageAnchorPlacements()) {
        Vector3 d = p - spot.position;
        // Fades with flat distance: 1 at a spot's centre, about 0.43 five units away
        // (exp(-25/30)). Taking the strongest spot rather than a sum keeps glow from passing 1,
        // and so the colour from passing `lit`.
        glow = std::max(glow, std::exp(-(d.x * d.x + d.z * d.z) / 30.0f));
      }
      floor.vertices.push_back(p);
      floor.normals.push_back(Vector3::up());
      floor.colors.push_back(
          {base.r + (lit.r - base.r) * glow, base.g + (lit.g - base.g) * glow, base.b + (lit.b - base.b) * glow, 1});
    }
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      // Must match the order in which the vertices were pushed, row by row: at(1, 0) is 69.
      auto at = [&](int rr, int cc) { return static_cast<std::uint32_t>(rr * (kColumns + 1) + cc); };
      floor.triangles.insert(floor.triangles.end(),
                             {at(r, c), at(r + 1, c), at(r + 1, c + 1), at(r, c), at(r + 1, c + 1), at(r, c + 1)});
    }
  return floor;
}

MaterialPtr Surface(const char* name, Color color, float smoothness, Color emission = Color::black()) {
  auto m = MakeMaterial(name, color);
  m->smoothness = smoothness;
  m->emission = emission;
  return m;
}
}  // namespace

void DisplaySpot::Update() {
  GameManager* gm = GameManager::instance();
  // Looked up anew on each update, so the spot simply stands still while there is no manager or no
  // anchor for its index.
  if (!gm || anchorIndex < 0 || anchorIndex >= static_cast<int>(gm->carAnchors.size())) return;
  GameObject* anchor = gm->carAnchors[anchorIndex].get();
  if (!anchor) return;
  CarCusto* selected = gm->SelectedCar();
  // The test is parentage: only a selected car under this very anchor stops the spot, and the
  // others keep turning.
  if (selected && selected->transform().IsChildOf(anchor->transform())) return;
  float step = degreesPerSecond * Time::deltaTime();
  Quaternion turn = Quaternion::AngleAxis(step, Vector3::up());
  // Multiplying on the left turns about the world's up axis. Anchor and disc get the same turn, so
  // they stay aligned; at 7 degrees a second a full turn takes about 51 seconds.
  anchor->transform().SetRotation(turn * anchor->transform().rotation());
  transform().SetRotation(turn * transform().rotation());
}

void BuildShowroom() {
  RenderSettings& rs = RenderSettings::current();
  // Must come before the assignments below, which it would otherwise undo.
  rs.Reset();
  rs.fog = false;
  rs.ambientLight = {0.42f, 0.43f, 0.47f, 1};
  rs.skyTopColor = {0.07f, 0.08f, 0.10f, 1};
  rs.skyHorizonColor = {0.16f, 0.17f, 0.20f, 1};
  rs.skyGroundColor = {0.05f, 0.05f, 0.06f, 1};
  // Paint and chrome reflect the hall's overhead panels and wall strips.
  rs.environment = EnvironmentKind::Showroom;
  rs.floorReflection = true;
  rs.floorHeight = 0.12f;  // the turntables' tops, where the cars stand

  GameObject* hall = GameObject::Create("Showroom");
  // A polished floor, lit in pools round the display spots.
  {
    GameObject* f = GameObject::Create("Floor");
    f->transform().SetParent(&hall->transform());
    auto floor = Surface("GarageFloor", Color::white(), 0.85f);
    floor->SetFloat("_Reflection", 0.45f);
    AddMesh(*f, LitFloor(), floor)->castShadows = false;
  }
  // Back wall with light strips, and two side walls.
  {
    Mesh walls;
    walls.name = "GarageWalls";
    const Color wall{0.23f, 0.24f, 0.27f, 1};
    // Boxes take a centre and half sizes: centre height 4 with half height 4 stands on the floor
    // and reaches 8. The side walls run from z -10 to 14, where they meet this one.
    models::AppendBox(walls, {0, 4, 14}, {34, 4, 0.3f}, wall);
    models::AppendBox(walls, {-33, 4, 2}, {0.3f, 4, 12}, wall);
    models::AppendBox(walls, {33, 4, 2}, {0.3f, 4, 12}, wall);
    // Nine pillars, 7 apart. Their faces reach z 13.4, just in front of the strips at 13.5, so
    // they break the light into sections.
    for (int i = -4; i <= 4; ++i)
      models::AppendBox(walls, {i * 7.0f, 4, 13.6f}, {0.35f, 4, 0.2f}, {0.17f, 0.18f, 0.2f, 1});
    GameObject* w = GameObject::Create("Walls");
    w->transform().SetParent(&hall->transform());
    AddMesh(*w, std::move(walls), Surface("GarageWalls", Color::white(), 0.2f))->castShadows = false;

    Mesh strips;
    strips.name = "GarageLightStrips";
    models::AppendBox(strips, {0, 6.6f, 13.55f}, {33, 0.08f, 0.05f}, Color::white());
    models::AppendBox(strips, {0, 0.5f, 13.55f}, {33, 0.05f, 0.05f}, Color::white());
    GameObject* s = GameObject::Create("LightStrips");
    s->transform().SetParent(&hall->transform());
    auto* r = AddMesh(*s, std::move(strips), Surface("GarageStrip", {0.9f, 0.92f, 1, 1}, 0, {0.85f, 0.88f, 1, 1}));
    r->castShadows = false;
  }
  // A turntable under every spot, ringed with light.
  auto discMaterial = Surface("GarageTurntable", {0.34f, 0.35f, 0.38f, 1}, 0.9f);
  discMaterial->SetFloat("_Reflection", 0.55f);
  auto ringMaterial = Surface("GarageSpotRing", {0.6f, 0.4f, 0.15f, 1}, 0, {0.55f, 0.33f, 0.08f, 1});
  const auto& placements = GarageAnchorPlacements();
  for (int i = 0; i < kGarageAnchorCount; ++i) {
    GameObject* spot = GameObject::Create("DisplaySpot" + std::to_string(i));
    spot->transform().SetParent(&hall->transform());
    spot->transform().SetPosition(placements[i].position);
    spot->transform().SetRotation(Quaternion::Euler(0, placements[i].yaw, 0));
    Mesh disc;
    disc.name = "GarageTurntable";
    // The cylinder's axis is x, so a quarter turn about z stands it upright. Raised by half its
    // height of 0.12, its top lies 0.12 above the spot, which floorHeight has to match.
    Matrix4x4 upright = Matrix4x4::TRS({0, 0.06f, 0}, Quaternion::Euler(0, 0, 90), Vector3::one());
    models::AppendCylinder(disc, kSpotRadius, 0.12f, 40, Color::white(), Color::white(), upright);
    auto* d = AddMesh(*spot, std::move(disc), discMaterial);
    d->castShadows = false;
    GameObject* ring = GameObject::Create("Ring");
    ring->transform().SetParent(&spot->transform(), false);
    Mesh band;
    band.name = "GarageSpotRing";
    Matrix4x4 flat = Matrix4x4::TRS({0, 0.015f, 0}, Quaternion::Euler(0, 0, 90), Vector3::one());
    models::AppendCylinder(band, kSpotRadius + 0.18f, 0.03f, 40, Color::white(), Color::white(), flat);
    AddMesh(*ring, std::move(band), ringMaterial)->castShadows = false;
    // Ties the disc to the anchor of the same number, so the placements and the manager's
    // carAnchors must keep one order.
    spot->AddComponent<DisplaySpot>()->anchorIndex = i;
  }
  // One key light from above the entrance for the soft shadows, the ambient fills the rest.
  GameObject* key = GameObject::Create("KeyLight");
  key->transform().SetParent(&hall->transform());
  key->transform().SetRotation(Quaternion::Euler(62, 20, 0));
  auto* light = key->AddComponent<Light>();
  light->color = {1, 0.97f, 0.92f, 1};
  light->intensity = 0.95f;
  light->shadows = LightShadows::Soft;
  light->shadowStrength = 0.55f;
  light->shadowDistance = 60;
}

}  // namespace kestrova
