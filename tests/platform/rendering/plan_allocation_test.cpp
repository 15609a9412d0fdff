// Planning a frame that changed only by movement allocates nothing: the renderer's plan and
// the planner's lists are refilled in place. Every allocation of this test program is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/rendering.h"
#include "tests/support/test_world.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace kestrova {
namespace {

TEST(PlanAllocations, AMovingSceneIsPlannedWithoutAllocating) {
  testing::TestWorld world;
  QualitySettings::Reset();
  QualitySettings::SetQualityLevel(2);  // shadows on
  Input::Get().SetScreen(640, 360);
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>()->farClipPlane = 300;
  GameObject::Create("Mirror")->AddComponent<Camera>()->targetTexture = std::make_shared<RenderTexture>(64, 32);
  GameObject* sun = GameObject::Create("Sun");
  sun->transform().SetRotation(Quaternion::Euler({50, 30, 0}));
  sun->AddComponent<Light>();

  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0.5f}};
  mesh->triangles = {0, 1, 2};
  auto other = std::make_shared<Mesh>(*mesh);
  auto glass = MakeMaterial("glass", {1, 1, 1, 0.5f});
  glass->blend = BlendMode::Transparent;
  std::vector<MaterialPtr> materials = {MakeMaterial("a", Color::red()), MakeMaterial("b", Color::blue()), glass};
  std::vector<GameObject*> cars;
  for (int i = 0; i < 60; ++i) {
    GameObject* go = GameObject::Create("Piece");
    go->transform().SetPosition({float(i % 10) * 3 - 15, 0, 10 + float(i / 10) * 8});
    // The moving ones are opaque, as cars are; glass stands still among them.
    bool car = i % 5 == 0;
    go->AddComponent<MeshRenderer>(i % 4 ? mesh : other, materials[car ? i % 2 : i % 3]);
    if (car) cars.push_back(go);
  }
  FramePlan plan;
  auto moveAndPlan = [&] {
    for (GameObject* car : cars) car->transform().SetPosition(car->transform().position() + Vector3{0, 0, 0.5f});
    PlanFrame(plan, 640, 360);
  };
  for (int f = 0; f < 30; ++f) moveAndPlan();  // the lists grow to what the scene needs
  ASSERT_GT(plan.cameras.size(), 1u);
  ASSERT_TRUE(plan.shadow.enabled);
  ASSERT_FALSE(plan.cameras[0].transparent.empty());

  const long before = g_allocations.load();
  for (int f = 0; f < 10; ++f) moveAndPlan();
  EXPECT_EQ(g_allocations.load() - before, 0);
  QualitySettings::Reset();
}

}  // namespace
}  // namespace kestrova
