// Queries between steps: they bring Bullet up to date only when something changed, and then
// see every collider where it is now and on the body it belongs to now.
#include <gtest/gtest.h>

#include "platform/physics/bullet_world.h"
#include "tests/platform/physics/physics_fixture.h"

namespace kestrova::testing {
namespace {

std::string HitAlongX(float z) {
  RaycastHit hit;
  if (!Physics::Raycast({-20, 0.5f, z}, Vector3::right(), hit, 100)) return "";
  return hit.collider->gameObject().name;
}

TEST(QuerySync, RepeatedQueriesOverAnUnchangedWorldDoNotSyncAgain) {
  PhysicsScene s;
  MakeGround();
  MakeBox("Body", {0, 0.5f, 0});
  GameObject* wall = GameObject::Create("Wall");
  wall->AddComponent<BoxCollider>();
  wall->transform().SetPosition({5, 0.5f, 3});
  s.Steps(1);
  PhysicsWorld::Impl& impl = s.physics.impl();
  ASSERT_EQ(HitAlongX(3), "Wall");  // the first query after the step syncs what the step moved
  const auto structure = impl.structureSyncs, poses = impl.poseSyncs;
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(HitAlongX(3), "Wall");
    Physics::OverlapSphere({0, 0.5f, 0}, 1);
  }
  EXPECT_EQ(impl.structureSyncs, structure);
  EXPECT_EQ(impl.poseSyncs, poses);

  // A moved static collider: one sync, then none again.
  wall->transform().SetPosition({5, 0.5f, 8});
  EXPECT_EQ(HitAlongX(3), "");
  EXPECT_EQ(HitAlongX(8), "Wall");
  EXPECT_EQ(impl.poseSyncs, poses + 1);
  EXPECT_EQ(impl.structureSyncs, structure + 1);

  // Carried by a parent that moves: found where the parent took it, by queries and steps.
  GameObject* holder = GameObject::Create("Holder");
  wall->transform().SetParent(&holder->transform());
  s.Steps(1);
  holder->transform().SetPosition({0, 0, -6});
  EXPECT_EQ(HitAlongX(2), "Wall");
  holder->transform().SetPosition({0, 0, 4});
  s.Steps(1);
  EXPECT_EQ(HitAlongX(12), "Wall");
}

TEST(QuerySync, QueriesSeeCollidersAddedRemovedAndReparentedSinceTheStep) {
  PhysicsScene s;
  MakeGround();
  Rigidbody* first = MakeBox("First", {0, 0.5f, 0});
  Rigidbody* second = MakeBox("Second", {0, 0.5f, 10});
  s.Steps(1);

  GameObject* post = GameObject::Create("Post");
  post->transform().SetPosition({5, 0.5f, 4});
  BoxCollider* collider = post->AddComponent<BoxCollider>();
  EXPECT_EQ(HitAlongX(4), "Post");

  RaycastHit hit;
  auto bodyOfPost = [&]() -> Rigidbody* {
    return Physics::Raycast({5, 5, 4}, Vector3::down(), hit, 10) && hit.collider == collider ? hit.rigidbody : nullptr;
  };
  EXPECT_EQ(collider->attachedRigidbody(), nullptr);
  post->transform().SetParent(&first->transform());
  EXPECT_EQ(collider->attachedRigidbody(), first);
  post->transform().SetParent(&second->transform());
  EXPECT_EQ(collider->attachedRigidbody(), second);
  EXPECT_EQ(bodyOfPost(), second);
  second->SetEnabled(false);
  EXPECT_EQ(collider->attachedRigidbody(), nullptr) << "a disabled body carries nothing";
  second->SetEnabled(true);
  EXPECT_EQ(collider->attachedRigidbody(), second);
  Rigidbody* own = post->AddComponent<Rigidbody>();
  EXPECT_EQ(collider->attachedRigidbody(), own) << "the nearest body wins";
  DestroyImmediate(own);
  EXPECT_EQ(collider->attachedRigidbody(), second);

  post->transform().SetParent(nullptr);
  post->transform().SetPosition({5, 0.5f, 4});
  DestroyImmediate(post);
  EXPECT_EQ(HitAlongX(4), "");
}

}  // namespace
}  // namespace kestrova::testing
