#pragma once
// A flat mesh road and helpers to drive a car on it in fixed steps.

#include <memory>

#include "platform/physics.h"
#include "platform/vehicle.h"
#include "tests/support/test_world.h"

namespace kestrova::testing {

inline MeshPtr FlatRoad(float half) {
  auto m = std::make_shared<Mesh>();
  m->vertices = {{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}};
  m->triangles = {0, 1, 2, 0, 2, 3};
  return m;
}

struct DrivingScene {
  TestWorld world;
  PhysicsWorld physics{world.engine()};
  explicit DrivingScene(float half = 3000) {
    VehicleSettings::Get().Reset();
    GameObject* road = GameObject::Create("Road");
    road->layer = LayerMask::NameToLayer("Road");
    road->AddComponent<MeshCollider>()->sharedMesh = FlatRoad(half);
  }
  ~DrivingScene() { VehicleSettings::Get().Reset(); }
  void Steps(int n) { world.Step(n, 0.02f); }
  // Steps until the condition holds or the time runs out; the seconds it took, or -1.
  template <class F>
  float Until(F condition, float maxSeconds) {
    for (int i = 0; i < static_cast<int>(maxSeconds / 0.02f); ++i) {
      if (condition()) return i * 0.02f;
      Steps(1);
    }
    return -1;
  }
};

}  // namespace kestrova::testing
