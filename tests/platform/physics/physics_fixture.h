#pragma once
// Small scenes for the physics tests: a flat mesh ground, boxes and spheres.

#include <memory>

#include "platform/physics.h"
#include "tests/support/test_world.h"

namespace kestrova::testing {

// A square of two triangles, `half` metres each way from the origin, at height y.
inline MeshPtr FlatGround(float half, float y = 0) {
  auto m = std::make_shared<Mesh>();
  m->vertices = {{-half, y, -half}, {-half, y, half}, {half, y, half}, {half, y, -half}};
  m->triangles = {0, 1, 2, 0, 2, 3};
  return m;
}

inline GameObject* MakeGround(float half = 50) {
  GameObject* g = GameObject::Create("Ground");
  g->AddComponent<MeshCollider>()->sharedMesh = FlatGround(half);
  return g;
}

inline Rigidbody* MakeBox(const char* name, Vector3 at, Vector3 size = {1, 1, 1}, float mass = 1) {
  GameObject* go = GameObject::Create(name);
  go->transform().SetPosition(at);
  go->AddComponent<BoxCollider>()->size = size;
  Rigidbody* rb = go->AddComponent<Rigidbody>();
  rb->SetMass(mass);
  return rb;
}

struct PhysicsScene {
  TestWorld world;
  PhysicsWorld physics{world.engine()};
  // Frames of exactly one fixed step each.
  void Steps(int n) { world.Step(n, 0.02f); }
};

}  // namespace kestrova::testing
