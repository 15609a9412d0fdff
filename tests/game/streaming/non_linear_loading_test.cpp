// Distance-driven portion loading: a portion's scene loads once its volume is strictly within
// the forward (or backward) distance, one change per frame, and a loaded portion is only
// hidden beyond the distance plus the margin and shown again when the car comes back.
#include <gtest/gtest.h>

#include "game/debug/debug_options.h"
#include "game/streaming/non_linear_race_loading.h"
#include "platform/physics.h"
#include "platform/scenes.h"
#include "platform/vehicle.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

class NonLinearLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneDefinition portion;
    portion.build = [](SceneBuild&) { GameObject::Create("Portion P1 root"); };
    world.scenes().RegisterScene("P1", portion);
    GameObject* loader = GameObject::Create("Loader");
    GameObject* volume = GameObject::Create("P1");
    volume->transform().SetParent(&loader->transform(), false);
    auto* box = volume->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {10, 10, 10};
    volume->transform().SetPosition({0, 0, 505});  // faces at z 500 and 510
    loader->AddComponent<NonLinearRaceLoading>();
    car = CreateCar(TuningForCar("default"), {0, 0, 0}, {}, "Player");
    car->GetComponent<Rigidbody>()->SetIsKinematic(true);
    VehicleSettings::Get().SetActivePlayerVehicle(car);
    world.Step(2, 0.02f);
  }
  // Puts the car `d` metres before the volume's near face, facing it (or turned away).
  void At(float d, bool facing = true) {
    car->transform().SetPositionAndRotation({0, 0, 500 - d}, Quaternion::AngleAxis(facing ? 0 : 180, Vector3::up()));
    world.Step(3, 0.02f);
  }
  Scene* P1() { return world.scenes().GetSceneByName("P1"); }
  bool Shown() { return P1()->GetRootGameObjects().front()->activeSelf(); }

  testing::TestWorld world;
  PhysicsWorld physics{world.engine()};
  CarController* car = nullptr;
};

TEST_F(NonLinearLoading, LoadsStrictlyWithinTheDistanceAndHidesBeyondTheMargin) {
  const DebugOptions& options = DebugOptions::Current();
  ASSERT_EQ(options.LoadingForwardDistance, 200);
  At(200);
  EXPECT_EQ(P1(), nullptr) << "exactly 200 m ahead is not close enough";
  At(199.9f);
  ASSERT_TRUE(world.StepUntil([&] { return P1() && P1()->isLoaded(); }, 200, 0.02f));
  EXPECT_TRUE(world.log().Contains("Loading Scene P1"));
  At(240);
  EXPECT_TRUE(Shown()) << "hidden only beyond 300 m ahead";
  At(301);
  EXPECT_FALSE(Shown());
  At(150);
  EXPECT_TRUE(Shown());
  At(201, false);
  EXPECT_FALSE(Shown()) << "behind: 100 m and the margin";
  EXPECT_TRUE(P1()->isLoaded()) << "never unloaded";
}

}  // namespace
}  // namespace kestrova
