/*
 * Runs short scenes with a fixed step of 0.02 s and compares the outcome with values worked out by
 * hand: resting heights, impact speed, ray distances and free flight. Further tests check that
 * equal inputs repeat bit for bit, that a falling body is frozen and reported once, and that drawn
 * positions lie between the physics states. The scene object is created before the game objects,
 * since it holds the world they are simulated in.
 */
#include <gtest/gtest.h>

#include "tests/platform/physics/physics_fixture.h"

namespace kestrova {
namespace {

using testing::MakeBox;
using testing::MakeGround;
using testing::PhysicsScene;

TEST(PhysicsWorld, BoxFallsAndRestsOnMeshGround) {
  struct Case {
    Vector3 size;
    float dropHeight;
  };
  for (Case c : {Case{{1, 1, 1}, 3}, Case{{2, 0.5f, 4}, 1}, Case{{0.4f, 2, 0.4f}, 0.5f}}) {
    PhysicsScene s;
    MakeGround();
    // The lower face starts dropHeight above the ground. A 3 m fall takes about 0.8 s, so the 200
    // steps (4 s) leave time to settle with the centre half a height up.
    Rigidbody* box = MakeBox("Box", {0, c.dropHeight + c.size.y * 0.5f, 0}, c.size);
    s.Steps(200);
    EXPECT_NEAR(box->transform().position().y, c.size.y * 0.5f, 0.03f) << c.size.y;
    EXPECT_LT(box->velocity().magnitude(), 0.05f);
    EXPECT_NEAR(box->transform().position().x, 0, 0.01f);
  }
}

TEST(PhysicsWorld, CollisionEnterReportsImpactSpeedAlongTheNormal) {
  struct Recorder : Component {
    int count = 0;
    float normalSpeed = 0;
    Vector3 normal;
    GameObject* other = nullptr;
    void OnCollisionEnter(const Collision& c) override {
      ++count;
      normal = c.GetContact(0).normal;
      normalSpeed = std::fabs(Vector3::Dot(c.relativeVelocity, normal));
      other = c.gameObject;
    }
  };
  PhysicsScene s;
  GameObject* ground = MakeGround();
  // With its centre at 5.5 the 1 m box has 5 m to fall, which gives sqrt(2 * 9.81 * 5), about 9.9
  // m/s, at impact.
  Rigidbody* ball = MakeBox("Ball", {0, 5.5f, 0});
  auto* rec = ball->gameObject().AddComponent<Recorder>();
  s.Steps(150);
  EXPECT_EQ(rec->count, 1);  // enter once, though it stays in contact
  EXPECT_EQ(rec->other, ground);
  EXPECT_NEAR(rec->normal.y, 1, 1e-3f);
  EXPECT_NEAR(rec->normalSpeed, std::sqrt(2 * 9.81f * 5.0f), 0.4f);
}

TEST(PhysicsWorld, RaycastsHonourLayersTriggersAndDistance) {
  PhysicsScene s;
  MakeGround();
  Rigidbody* car = MakeBox("Car", {0, 0.5f, 10});
  car->gameObject().layer = LayerMask::NameToLayer("Car");
  GameObject* zone = GameObject::Create("Zone");
  zone->transform().SetPosition({0, 0.5f, 5});
  auto* trig = zone->AddComponent<BoxCollider>();
  trig->isTrigger = true;
  GameObject* ignored = GameObject::Create("Ignored");
  ignored->layer = LayerMask::NameToLayer("Ignore Raycast");
  ignored->transform().SetPosition({0, 0.5f, 2});
  ignored->AddComponent<BoxCollider>();
  s.Steps(1);

  struct Case {
    const char* what;
    std::uint32_t mask;
    const char* expect;
    float distance;
  };
  // Boxes are hit on their near face, half a metre before the centre: the car at z = 10 is met at
  // 9.5, 14.5 from z = -5, and the ignored box at 1.5, 6.5 away. The trigger zone lies between
  // them and must not show up in these results.
  const Vector3 origin{0, 0.5f, -5};
  for (Case c : {Case{"default layers skip Ignore Raycast and triggers", Physics::DefaultLayers(), "Car", 14.5f},
                 Case{"every layer", LayerMask::kEverything, "Ignored", 6.5f},
                 Case{"only Car", LayerMask::GetMask({"Car"}), "Car", 14.5f},
                 Case{"only Water", LayerMask::GetMask({"Water"}), nullptr, 0}}) {
    RaycastHit hit;
    const bool got = Physics::Raycast(origin, Vector3::forward(), hit, 100, c.mask);
    ASSERT_EQ(got, c.expect != nullptr) << c.what;
    if (!got) continue;
    EXPECT_EQ(hit.collider->gameObject().name, c.expect) << c.what;
    EXPECT_NEAR(hit.distance, c.distance, 0.01f) << c.what;
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f) << c.what;
  }
  RaycastHit down;
  ASSERT_TRUE(Physics::Raycast({3, 10, 3}, Vector3::down(), down));
  EXPECT_NEAR(down.point.y, 0, 1e-4f);
  EXPECT_EQ(down.collider->gameObject().name, "Ground");
  // Five metres of reach from y = 10 end above the ground.
  EXPECT_FALSE(Physics::Raycast({3, 10, 3}, Vector3::down(), down, 5));
  EXPECT_TRUE(s.physics.Raycast({origin, Vector3::forward()}, down, 100, Physics::DefaultLayers(), true));
  EXPECT_EQ(down.collider, trig);
  // This sphere dips below the ground, so the mask is what keeps the ground out; the small box in
  // the next check stays clear of y = 0 and needs no mask.
  EXPECT_EQ(Physics::OverlapSphere({0, 0.5f, 10}, 1, LayerMask::GetMask({"Car"})).size(), 1u);
  EXPECT_EQ(Physics::OverlapBox({0, 0.5f, 10}, {0.2f, 0.2f, 0.2f}).size(), 1u);
}

// Runs a pile of boxes hit by a fast one and returns the state hash after every 50 steps.
std::vector<std::uint64_t> RunPile() {
  PhysicsScene s;
  MakeGround();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) MakeBox("Pile", {i * 1.01f, 0.5f + j * 1.01f, 0});
  Rigidbody* shot = MakeBox("Shot", {-10, 1.5f, 0.3f});
  shot->SetVelocity({25, 2, 0});
  shot->SetAngularVelocity({0, 3, 1});
  std::vector<std::uint64_t> hashes;
  for (int k = 0; k < 6; ++k) {
    s.Steps(50);
    hashes.push_back(s.physics.StateHash());
  }
  return hashes;
}

TEST(PhysicsWorld, SameInputsGiveBitIdenticalRuns) {
  const auto first = RunPile();
  const auto second = RunPile();
  // Hashes taken along the way show in which block of 50 steps two runs part.
  EXPECT_EQ(first, second);
  EXPECT_NE(first[0], first[1]);  // the scene really moves
}

TEST(PhysicsWorld, BodyLeavingTheWorldIsReportedOnceAndFrozen) {
  PhysicsScene s;
  s.physics.killDepth = -50;
  Rigidbody* lost = MakeBox("Lost", {0, 0, 0});
  // Free fall over these 8 s would reach about -314. The body passes -50 after some 3.2 s, moving
  // about 0.6 m a step, so a position above -60 shows that it was stopped there.
  s.Steps(400);
  EXPECT_EQ(s.world.log().Count("Lost fell out of the world"), 1);
  EXPECT_TRUE(lost->outOfWorld());
  EXPECT_GT(lost->transform().position().y, -60);
}

TEST(PhysicsWorld, TeleportedTransformMovesTheBodyAndForcesAct) {
  PhysicsScene s;
  Rigidbody* rb = MakeBox("Free", {0, 0, 0});
  rb->SetUseGravity(false);
  s.Steps(1);
  rb->transform().SetPosition({5, 0, 0});
  rb->AddForce({0, 0, 10}, ForceMode::Impulse);  // 1 kg: 10 m/s
  s.Steps(50);                                   // 1 s
  EXPECT_NEAR(rb->transform().position().x, 5, 1e-4f);
  EXPECT_NEAR(rb->transform().position().z, 10, 0.05f);
  // A NaN would spread into the position and stay there; the force is dropped with a message
  // instead.
  rb->AddForce({std::nanf(""), 0, 0});
  s.Steps(1);
  EXPECT_TRUE(std::isfinite(rb->transform().position().x));
  EXPECT_EQ(s.world.log().Count("non-finite force"), 1);
}

}  // namespace
}  // namespace kestrova

namespace kestrova {
namespace {

TEST(PhysicsWorld, InterpolatedBodiesAreDrawnBetweenTheLastTwoSteps) {
  // Frames shorter than the fixed step and out of phase with it: an interpolated body is drawn
  // at the frame's fraction of the way from the previous physics state to the latest one; a
  // body without interpolation is drawn where the physics has it.
  for (RigidbodyInterpolation mode : {RigidbodyInterpolation::Interpolate, RigidbodyInterpolation::None}) {
    testing::PhysicsScene s;
    Rigidbody* rb = testing::MakeBox("Thrown", {0, 50, 0});
    rb->interpolation = mode;
    rb->SetVelocity({10, 4, 0});
    std::vector<Vector3> states;  // physics positions, one per step taken
    int between = 0;
    for (int frame = 0; frame < 90; ++frame) {
      // Frames of 0.007 s are shorter than a step, so a frame takes one step at most and many take
      // none.
      s.world.Step(1, 0.007f);
      // A step is recognised by a changed position, which works because the body moves about 0.2 m
      // sideways in each.
      if (states.empty() || !(rb->position() == states.back())) states.push_back(rb->position());
      const Vector3 drawn = rb->transform().position();
      if (mode == RigidbodyInterpolation::None || states.size() < 2) {
        if (mode == RigidbodyInterpolation::None) EXPECT_EQ(drawn, rb->position()) << frame;
        continue;
      }
      const Vector3 prev = states[states.size() - 2], cur = states.back();
      // With time 0.049 and the last step at 0.04, alpha is 0.009 / 0.02 = 0.45: the body is drawn
      // 45% of the way from prev to cur.
      const float alpha = (Time::time() - Time::fixedTime()) / Time::fixedDeltaTime();
      ASSERT_GE(alpha, 0) << frame;
      ASSERT_LE(alpha, 1) << frame;
      EXPECT_NEAR(Vector3::Distance(drawn, Vector3::Lerp(prev, cur, alpha)), 0, 1e-4f) << frame;
      // On the segment between the two states.
      EXPECT_NEAR(Vector3::Distance(prev, drawn) + Vector3::Distance(drawn, cur), Vector3::Distance(prev, cur), 1e-4f)
          << frame;
      // Counts frames more than 1 cm from both states, to prove that in-between positions really
      // occur.
      if (Vector3::Distance(drawn, cur) > 0.01f && Vector3::Distance(drawn, prev) > 0.01f) ++between;
    }
    if (mode == RigidbodyInterpolation::Interpolate) EXPECT_GT(between, 30);
  }
}

}  // namespace
}  // namespace kestrova
