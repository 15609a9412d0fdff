/*
 * Pins down the conventions of the math library with worked values: a left-handed frame with y up
 * and z forward, angles in degrees, and Euler rotations applied z, then x, then y. Rotations are
 * checked by what they do to a vector, which leaves their quaternion components free to differ in
 * sign. The scalar, geometry and random tests fix the edge cases that callers meet, such as
 * wrapping, clamping, equal ends and an excluded upper bound.
 */
#include <gtest/gtest.h>

#include "platform/math.h"
#include "tests/support/expect_near.h"

namespace kestrova {
namespace {

using testing::ExpectNear;

struct RotationCase {
  const char* name;
  Quaternion rotation;
  Vector3 input;
  Vector3 expected;
};

TEST(MathConventions, RotationsFollowTheLeftHandedFrame) {
  // The Euler(90, 90, 0) row tells the order apart: pitch first turns forward to down, and the yaw
  // about the vertical leaves it there. With yaw first, forward would become right, and a pitch
  // about that same axis would leave it right.
  const RotationCase cases[] = {
      {"yaw +90 turns forward to right", Quaternion::AngleAxis(90, Vector3::up()), Vector3::forward(),
       Vector3::right()},
      {"yaw -90 turns forward to left", Quaternion::AngleAxis(-90, Vector3::up()), Vector3::forward(), Vector3::left()},
      {"pitch +90 turns forward to down", Quaternion::AngleAxis(90, Vector3::right()), Vector3::forward(),
       Vector3::down()},
      {"roll +90 turns up to left", Quaternion::AngleAxis(90, Vector3::forward()), Vector3::up(), Vector3::left()},
      {"Euler yaw", Quaternion::Euler(0, 90, 0), Vector3::forward(), Vector3::right()},
      {"Euler applies z, then x, then y", Quaternion::Euler(90, 90, 0), Vector3::forward(), Vector3::down()},
      {"LookRotation right", Quaternion::LookRotation(Vector3::right()), Vector3::forward(), Vector3::right()},
      {"LookRotation keeps up", Quaternion::LookRotation(Vector3{1, 0, 1}), Vector3::up(), Vector3::up()},
      {"FromTo", Quaternion::FromToRotation(Vector3::forward(), Vector3::up()), Vector3::forward(), Vector3::up()},
      {"FromTo opposite", Quaternion::FromToRotation(Vector3::forward(), Vector3::back()), Vector3::forward(),
       Vector3::back()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(c.rotation * c.input, c.expected);
  }
}

TEST(MathConventions, SignedAnglesArePositiveClockwiseSeenFromAbove) {
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90, 1e-3);
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90, 1e-3);
  // The vector lies 45 degrees clockwise from forward as seen from above; measuring about down
  // instead of up flips the sign.
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3{1, 0, 1}, Vector3::down()), -45, 1e-3);
  EXPECT_NEAR(Vector3::Angle(Vector3::forward(), Vector3::back()), 180, 1e-3);
  EXPECT_NEAR(Vector2::SignedAngle(Vector2{1, 0}, Vector2{0, 1}), 90, 1e-3);
}

TEST(MathConventions, EulerAnglesRoundTrip) {
  const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 45, 5}, {0, 270, 0}, {30, 200, 340}};
  for (Vector3 e : cases) {
    Quaternion q = Quaternion::Euler(e);
    Quaternion back = Quaternion::Euler(q.eulerAngles());
    // The two rotations are compared, not the angles, since different Euler triples can describe
    // the same rotation.
    EXPECT_LT(Quaternion::Angle(q, back), 0.05f) << ToString(e);
  }
  ExpectNear(Quaternion::Euler(0, -90, 0).eulerAngles(), {0, 270, 0}, 1e-3f);
}

TEST(MathConventions, InverseAndSlerp) {
  Quaternion q = Quaternion::Euler(20, 70, -10);
  ExpectNear(Quaternion::Inverse(q) * (q * Vector3{1, 2, 3}), {1, 2, 3});
  Quaternion half = Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 0.5f);
  EXPECT_NEAR(half.eulerAngles().y, 45, 1e-3);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90, 1e-3);
}

struct ScalarCase {
  const char* name;
  float actual, expected;
};

TEST(Mathf, ScalarHelpers) {
  float velocity = 0;
  float damped = 0;
  // velocity carries the motion from call to call. The 200 steps of 0.02 make 4 s, many times the
  // 0.3 s smoothing time, so the value has settled at 10.
  for (int i = 0; i < 200; ++i) damped = Mathf::SmoothDamp(damped, 10, velocity, 0.3f, 0.02f);
  // Repeat(-1, 360) wraps upward to 359. PingPong(3, 2) climbs to 2 and comes back by 1.
  // DeltaAngle(350, 10) takes the short way through 360, which gives 20 and not -340.
  const ScalarCase cases[] = {
      {"Lerp clamps", Mathf::Lerp(0, 10, 1.5f), 10},
      {"InverseLerp", Mathf::InverseLerp(10, 20, 15), 0.5f},
      {"InverseLerp of equal ends", Mathf::InverseLerp(3, 3, 3), 0},
      {"MoveTowards stops at target", Mathf::MoveTowards(9.5f, 10, 1), 10},
      {"MoveTowards down", Mathf::MoveTowards(5, 0, 2), 3},
      {"Repeat negative", Mathf::Repeat(-1, 360), 359},
      {"PingPong", Mathf::PingPong(3, 2), 1},
      {"DeltaAngle wraps", Mathf::DeltaAngle(350, 10), 20},
      {"DeltaAngle negative", Mathf::DeltaAngle(10, 350), -20},
      {"Clamp", Mathf::Clamp(5.0f, 0.0f, 1.0f), 1},
      {"SmoothDamp converges", damped, 10},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.actual, c.expected, 1e-3) << c.name;
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
}

TEST(Geometry, PlaneAndMatrices) {
  // The plane lies at y = 2 facing up, so a point at y = 5 is 3 above it and a ray falling from y
  // = 10 meets it after 8.
  Plane ground(Vector3::up(), Vector3{0, 2, 0});
  EXPECT_NEAR(ground.GetDistanceToPoint({5, 5, 5}), 3, 1e-5);
  EXPECT_TRUE(ground.GetSide({0, 3, 0}));
  float enter = 0;
  EXPECT_TRUE(ground.Raycast(Ray{{0, 10, 0}, Vector3::down()}, enter));
  EXPECT_NEAR(enter, 8, 1e-5);

  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
  // Scale comes first, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), then (2, 0,
  // 0), then (3, 2, 3).
  ExpectNear(m.MultiplyPoint3x4(Vector3::forward()), {3, 2, 3});
  ExpectNear(m.inverse().MultiplyPoint3x4({3, 2, 3}), Vector3::forward());
  // A point ahead of a camera lands inside the clip volume, at the centre.
  Matrix4x4 proj = Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.1f, 100);
  Vector3 ndc = proj.MultiplyPoint(Vector3{0, 0, 10});
  EXPECT_NEAR(ndc.x, 0, 1e-5);
  EXPECT_GT(ndc.z, -1);
  EXPECT_LT(ndc.z, 1);
}

TEST(Random, SameSeedSameSequence) {
  Random::InitState(42);
  std::vector<float> a;
  for (int i = 0; i < 5; ++i) a.push_back(Random::Range(0.0f, 1.0f));
  Random::InitState(42);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a[i], Random::Range(0.0f, 1.0f));
  for (int i = 0; i < 100; ++i) {
    // The integer range leaves out its upper end, so 3, 4 and 5 are the possible values.
    int v = Random::Range(3, 6);
    EXPECT_GE(v, 3);
    EXPECT_LT(v, 6);
  }
}

}  // namespace
}  // namespace kestrova
