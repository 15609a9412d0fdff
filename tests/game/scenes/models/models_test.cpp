// The procedural models: closed outward-facing solids, cars whose wheels steer and roll,
// shared materials for batching, the ghost look and the scenery pieces.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/scenes/models/car_model.h"
#include "game/scenes/models/car_model_levels.h"
#include "game/scenes/models/model_materials.h"
#include "game/scenes/models/scenery.h"
#include "game/scenes/models/shapes.h"
#include "platform/device/application.h"
#include "tests/support/test_world.h"

namespace kestrova::models {
namespace {

// Every triangle's winding normal points away from the solid's centre.
void ExpectFacesOutward(const Mesh& m, Vector3 centre) {
  // A failed ASSERT returns from this helper only, so the calling test carries on with its next
  // shape.
  ASSERT_TRUE(m.IsValid());
  for (std::size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
    Vector3 a = m.vertices[m.triangles[i]], b = m.vertices[m.triangles[i + 1]], c = m.vertices[m.triangles[i + 2]];
    // The cross product of two edges points to the side from which the winding runs
    // counter-clockwise or clockwise by the engine's convention; comparing it with the direction
    // from the centre to the triangle's centroid tells outward from inward. This holds for convex
    // solids with the centre strictly inside.
    Vector3 n = Vector3::Cross(b - a, c - a);
    if (n.sqrMagnitude() < 1e-10f) continue;  // the caps' degenerate halves
    EXPECT_GT(Vector3::Dot(n, (a + b + c) / 3 - centre), 0) << "triangle " << i / 3;
  }
}

TEST(ShapesTest, SolidsAreClosedAndFaceOutward) {
  Mesh box;
  AppendBox(box, {1, 2, 3}, {0.5f, 1, 2}, Color::white(),
            Matrix4x4::TRS({0, 0, 0}, Quaternion::Euler({0, 30, 0}), Vector3::one()));
  // Six faces of two triangles each.
  EXPECT_EQ(box.triangleCount(), 12);
  ExpectFacesOutward(
      box, Matrix4x4::TRS({0, 0, 0}, Quaternion::Euler({0, 30, 0}), Vector3::one()).MultiplyPoint3x4({1, 2, 3}));
  Mesh wheel;
  AppendCylinder(wheel, 0.3f, 0.2f, 10, Color::black(), Color::white());
  ExpectFacesOutward(wheel, {});
  Mesh cone;
  AppendCone(cone, 1, 2, 7, Color::white());
  // The reference point has to lie off the base's plane: a point in it would give the base
  // triangles a dot product of zero, and the check demands more.
  ExpectFacesOutward(cone, {0, 0.5f, 0});
}

TEST(ShapesTest, TerrainFacesUp) {
  // Four cells along each side give 4 * 4 * 2 = 32 triangles. The slope of 0.1 tilts the normals
  // only slightly, to a y of about 0.995, so the bound of 0.9 leaves room for rounding but catches
  // a flipped face.
  Mesh t = Terrain(10, 10, 4, Color::white(), [](float x, float) { return x * 0.1f; });
  ASSERT_TRUE(t.IsValid());
  EXPECT_EQ(t.triangleCount(), 32);
  for (const Vector3& n : t.normals) EXPECT_GT(n.y, 0.9f);
}

class CarModelTest : public ::testing::Test {
 protected:
  testing::TestWorld world;
};

TEST_F(CarModelTest, WheelsSteerAtTheFrontAndRollTogether) {
  GameObject* car = BuildCarModel({});
  auto* visual = car->GetComponent<CarVisual>();
  ASSERT_NE(visual, nullptr);
  for (int i = 0; i < 4; ++i) ASSERT_NE(visual->wheel(i), nullptr);
  // Fixes the wheel order that the steering checks rely on: 0 and 1 are the front pair, 0 on the
  // negative x side, and 2 is behind them.
  EXPECT_LT(visual->wheel(0)->localPosition().x, 0);
  EXPECT_GT(visual->wheel(0)->localPosition().z, visual->wheel(2)->localPosition().z);

  visual->SetSteerAngle(20);
  EXPECT_NEAR(visual->wheel(0)->localRotation().eulerAngles().y, 20, 1e-3);
  EXPECT_NEAR(visual->wheel(1)->localRotation().eulerAngles().y, 20, 1e-3);
  EXPECT_NEAR(visual->wheel(2)->localRotation().eulerAngles().y, 0, 1e-3);

  // One turn of the wheel's circumference is a full spin.
  visual->Roll(Mathf::PI * visual->wheelRadius() * 0.5f);
  // Pi times half the radius is a quarter of the circumference, hence 90 degrees.
  EXPECT_NEAR(visual->wheelSpin(), 90, 1e-3);
  visual->Roll(-Mathf::PI * visual->wheelRadius());
  // Rolling back half a turn takes 90 to -90, which is kept wrapped as 270.
  EXPECT_NEAR(visual->wheelSpin(), 270, 1e-3);
}

TEST_F(CarModelTest, PaintBrakeLightsAndSharedMaterials) {
  GameObject* a = BuildCarModel({});
  GameObject* b = BuildCarModel({});
  auto* va = a->GetComponent<CarVisual>();
  // Compares the material objects and not their colours: cars of the same style must point to one
  // material to be batched together.
  EXPECT_EQ(va->body()->sharedMaterial(), b->GetComponent<CarVisual>()->body()->sharedMaterial());
  va->SetPaint(PaintMaterial({0, 0, 1, 1}));
  EXPECT_EQ(va->body()->material()->color, (Color{0, 0, 1, 1}));
  auto* lights = a->transform().Find("BrakeLights")->gameObject().GetComponent<MeshRenderer>();
  va->SetBraking(true);
  // Braking swaps between two shared materials, so the check is on which material is assigned.
  EXPECT_EQ(lights->sharedMaterial(), BrakeLightMaterial(true));
  va->SetBraking(false);
  EXPECT_EQ(lights->sharedMaterial(), BrakeLightMaterial(false));
  for (MeshRenderer* r : a->GetComponentsInChildren<MeshRenderer>()) EXPECT_TRUE(r->mesh->IsValid()) << r->mesh->name;
}

TEST_F(CarModelTest, TheGhostLookIsTranslucentAndCastsNoShadow) {
  GameObject* car = BuildCarModel(CarStyle::Traffic(2));
  ApplyGhostLook(*car);
  // Both loops matter: a renderer can carry several materials, and a single opaque one would leave
  // a solid patch on the ghost.
  for (MeshRenderer* r : car->GetComponentsInChildren<MeshRenderer>()) {
    EXPECT_FALSE(r->castShadows);
    for (const MaterialPtr& m : r->materials) {
      EXPECT_TRUE(m->transparent());
      EXPECT_LT(m->color.a, 1);
    }
  }
}

TEST_F(CarModelTest, TrafficVariantsLookDifferent) {
  EXPECT_NE(CarStyle::Traffic(0).shape, CarStyle::Traffic(2).shape);
  EXPECT_FALSE(CarStyle::Traffic(0).paint == CarStyle::Traffic(1).paint);
  GameObject* van = BuildCarModel(CarStyle::Traffic(2));
  GameObject* hatch = BuildCarModel(CarStyle::Traffic(1));
  float vanTop = van->GetComponent<CarVisual>()->body()->worldBounds().max().y;
  float hatchTop = hatch->GetComponent<CarVisual>()->body()->worldBounds().max().y;
  EXPECT_GT(vanTop, hatchTop + 0.3f);
}

TEST_F(CarModelTest, ACarFromItsFileIsPaintedOnTheBodyOnlyAndLightsItsBrakes) {
  CarStyle style;
  // The count of painted parts below goes by colour, so this paint has to differ from the colour
  // of the glass, tyres and other parts.
  style.paint = {0.1f, 0.2f, 0.9f, 1};
  GameObject* car = BuildCarModel("Q58", style, "Q58 Model");
  auto* visual = car->GetComponent<CarVisual>();
  ASSERT_NE(visual, nullptr);
  ASSERT_NE(car->GetComponent<CarLevels>(), nullptr) << "drawn from the stand-in, not the file";
  ASSERT_NE(visual->body(), nullptr);
  EXPECT_EQ(visual->body()->gameObject().name, "Body");
  int painted = 0, parts = 0;
  for (MeshRenderer* r : car->GetComponentsInChildren<MeshRenderer>()) {
    ++parts;
    painted += r->material()->color == style.paint;
  }
  EXPECT_EQ(painted, 1);
  EXPECT_GT(parts, 10);
  visual->SetPaint(PaintMaterial({1, 1, 0, 1}));
  EXPECT_EQ(visual->body()->material()->color, (Color{1, 1, 0, 1}));
  // The wheels turn where the physics' wheels are, and the rims spin with the tyres.
  EXPECT_FLOAT_EQ(visual->wheel(1)->localPosition().x, 0.775f);
  EXPECT_FLOAT_EQ(visual->wheelRadius(), 0.33f * 1.01f);
  auto* rear = car->transform().Find("RearLights")->gameObject().GetComponent<MeshRenderer>();
  // The unbraked glow is the baseline: braking must more than double it, and releasing must bring
  // back exactly this value.
  const float glow = rear->material()->emission.r;
  visual->SetBraking(true);
  EXPECT_GT(rear->material()->emission.r, glow * 2);
  visual->SetBraking(false);
  EXPECT_FLOAT_EQ(rear->material()->emission.r, glow);
}

TEST_F(CarModelTest, FartherCarsDrawCoarserLevels) {
  // The level depends on the one drawn now, so that a car hovering near a boundary does not
  // flicker between two. From level 0, 20 m gives level 1; from level 1, 15 m still keeps 1 and
  // only 14 m returns to 0. Through 20 degrees a car at 20 m looks as large as one at about 6 m
  // through 60, so it stays at level 0.
  struct Case {
    float distance, fieldOfView;
    int current, expected;
  };
  const Case cases[] = {
      {5, 60, 0, 0},  {20, 60, 0, 1}, {15, 60, 1, 1},  // nearer than the boundary, but within its margin
      {14, 60, 1, 0}, {60, 60, 1, 2}, {20, 20, 0, 0},  // a narrow view brings the car near
  };
  for (const Case& c : cases)
    EXPECT_EQ(CarLevels::LevelFor(c.distance, c.fieldOfView, c.current), c.expected)
        << c.distance << " m at " << c.fieldOfView << " degrees";
  GameObject* car = BuildCarModel("KB2", CarStyle{}, "KB2 Model");
  auto* levels = car->GetComponent<CarLevels>();
  MeshRenderer* body = car->GetComponent<CarVisual>()->body();
  const int fine = body->mesh->triangleCount();
  // The level changes the mesh on the same renderer, so the body pointer taken above remains
  // valid.
  levels->SetLevel(2);
  EXPECT_LT(body->mesh->triangleCount(), fine / 4);
  levels->SetLevel(0);
  EXPECT_EQ(body->mesh->triangleCount(), fine);
}

TEST_F(CarModelTest, AMissingOrDamagedModelFileLeavesTheSimpleCarAndSaysSo) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kestrova_models_test";
  std::filesystem::create_directories(dir / "models");
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before a model is loaded from it.
  std::ofstream(dir / "models" / "BROKEN.glb") << "glTF but not really";
  Application::SetDataPath(dir.string());
  // One id has a file that cannot be parsed, the other has no file; both must end with a usable
  // simple car, marked by the absence of CarLevels.
  for (const char* id : {"BROKEN", "ABSENT"}) {
    GameObject* car = BuildCarModel(id, CarStyle{}, "Stand-in");
    ASSERT_NE(car->GetComponent<CarVisual>(), nullptr) << id;
    EXPECT_EQ(car->GetComponent<CarLevels>(), nullptr) << id;
    EXPECT_NE(car->GetComponent<CarVisual>()->body(), nullptr) << id;
    bool logged = false;
    // The log still holds the first id's entry during the second round, so the search includes the
    // id.
    for (const LogEntry& e : world.log().Entries())
      logged |= e.level == LogLevel::Error && e.message.find(std::string("Car model of ") + id) != std::string::npos;
    EXPECT_TRUE(logged) << id;
  }
  // The data path outlives this test's world, so it is put back before the directory is removed.
  Application::SetDataPath("");
  std::filesystem::remove_all(dir);
}

TEST_F(CarModelTest, TreesShareOneMeshAndMaterial) {
  GameObject* trees = BuildTrees({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, 3);
  auto renderers = trees->GetComponentsInChildren<MeshRenderer>();
  ASSERT_EQ(renderers.size(), 3u);
  // Pointer equality, since equal copies of the mesh would not count as shared.
  EXPECT_EQ(renderers[0]->mesh, renderers[2]->mesh);
  EXPECT_EQ(renderers[0]->sharedMaterial(), renderers[2]->sharedMaterial());
  GameObject* sea = BuildSea(100, -1);
  EXPECT_TRUE(sea->GetComponent<MeshRenderer>()->material()->transparent());
  GameObject* cliffs = BuildCliffs({{0, 0, 0}, {10, 0, 0}, {20, 0, 5}}, 12, 1);
  EXPECT_TRUE(cliffs->GetComponent<MeshRenderer>()->mesh->IsValid());
}

}  // namespace
}  // namespace kestrova::models
