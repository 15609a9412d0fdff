#include "game/track/gi_math.h"
#include "tests/support/expect_near.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrova {

// Reaches the class's private helpers.
struct GI_MathTestAccess {
  static bool Overlap(Vector3 a, Vector3 ae, Vector3 b, Vector3 be) { return GI_Math::AABBIntersectAABB(a, ae, b, be); }
  static float Det2(float a, float b, float c, float d) { return GI_Math::UtilDeterminant2(a, b, c, d); }
  static float Det3(const float (&m)[9]) {
    return GI_Math::UtilDeterminant3(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
  }
  static float Det4(const float (&m)[16]) {
    return GI_Math::UtilDeterminant4(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12],
                                     m[13], m[14], m[15]);
  }
};

namespace {

void ExpectNear(Vector3 actual, Vector3 expected) { testing::ExpectNear(actual, expected, 1e-5f); }

TEST(GiMath, ConstantsLadderAndConversions) {
  EXPECT_FLOAT_EQ(GI_Math::MX_EPS1, 0.1f);
  EXPECT_FLOAT_EQ(GI_Math::MX_EPS10, 1e-10f);
  EXPECT_FLOAT_EQ(GI_Math::DegToRad(180.0f), GI_Math::PI);
  EXPECT_FLOAT_EQ(GI_Math::RadToDeg(GI_Math::PI), 180.0f);
  EXPECT_NEAR(10.0f * GI_Math::MPSTOMPH * GI_Math::MPHTOMPS, 10.0f, 1e-4f);
  EXPECT_EQ(GI_Math::Maxf(2, 3), 3);
  EXPECT_EQ(GI_Math::Minf(2, 3), 2);
  float a = 1, b = 2;
  GI_Math::Swap(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}

TEST(GiMath, QuadraticFormula) {
  struct Case {
    float a, b, c;
    bool ok;
    float r1, r2;
  };
  const Case cases[] = {
      {1, -3, 2, true, 2, 1},   // r1 the larger when a > 0
      {-1, 3, -2, true, 1, 2},  // and the smaller when a < 0
      {1, 2, 1, true, -1, -1},  // one double root
      {1, 0, 1, false, 7, 7},   // no real root: outputs untouched
      {0, 2, 1, false, 7, 7},   // a = 0: outputs untouched
  };
  for (const Case& c : cases) {
    float r1 = 7, r2 = 7;
    EXPECT_EQ(GI_Math::QuadraticFormula(c.a, c.b, c.c, r1, r2), c.ok) << c.a << " " << c.b << " " << c.c;
    EXPECT_FLOAT_EQ(r1, c.r1);
    EXPECT_FLOAT_EQ(r2, c.r2);
  }
}

TEST(GiMath, SphereSweepSphere) {
  float u0 = -9, u1 = -9;
  // Already overlapping.
  EXPECT_TRUE(GI_Math::SphereSweepSphere(1, {0, 0, 0}, {5, 0, 0}, 1, {1.5f, 0, 0}, {1.5f, 0, 0}, u0, u1));
  EXPECT_EQ(u0, 0);
  EXPECT_EQ(u1, 0);
  // No relative motion, apart.
  EXPECT_FALSE(GI_Math::SphereSweepSphere(1, {0, 0, 0}, {1, 0, 0}, 1, {5, 0, 0}, {6, 0, 0}, u0, u1));
  // A runs into a still B: contact at distance 2 of 8 travelled from 10 apart.
  ASSERT_TRUE(GI_Math::SphereSweepSphere(1, {0, 0, 0}, {10, 0, 0}, 1, {10, 0, 0}, {10, 0, 0}, u0, u1));
  EXPECT_FLOAT_EQ(u0, 0.8f);
  EXPECT_FLOAT_EQ(u1, 1.2f);
  // Moving apart: the contact lies in the past and is still reported.
  ASSERT_TRUE(GI_Math::SphereSweepSphere(1, {0, 0, 0}, {-1, 0, 0}, 1, {3, 0, 0}, {3, 0, 0}, u0, u1));
  EXPECT_LT(u1, 0);
  // Passing wide of each other.
  EXPECT_FALSE(GI_Math::SphereSweepSphere(1, {0, 0, 0}, {10, 0, 0}, 1, {5, 5, 0}, {5, 5, 0}, u0, u1));
}

TEST(GiMath, AabbTests) {
  EXPECT_TRUE(GI_MathTestAccess::Overlap({0, 0, 0}, {1, 1, 1}, {2, 0, 0}, {1, 1, 1}));  // touching counts
  EXPECT_FALSE(GI_MathTestAccess::Overlap({0, 0, 0}, {1, 1, 1}, {2.1f, 0, 0}, {1, 1, 1}));
  float u0 = -1, u1 = -1;
  EXPECT_TRUE(GI_Math::AABBSweepAABB({0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {9, 0, 0}, {1, 1, 1}, u0, u1));
  EXPECT_EQ(u0, 0);
  EXPECT_EQ(u1, 0);
  // B comes from x = 10 to x = -10 towards a still A: touches when the gap of 8 closes.
  ASSERT_TRUE(GI_Math::AABBSweepAABB({0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {10, 0, 0}, {-10, 0, 0}, {1, 1, 1}, u0, u1));
  EXPECT_FLOAT_EQ(u0, 0.4f);
  EXPECT_FLOAT_EQ(u1, 0.6f);
  // Same run, but B is offset on y and never meets A.
  EXPECT_FALSE(GI_Math::AABBSweepAABB({0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {10, 5, 0}, {-10, 5, 0}, {1, 1, 1}, u0, u1));
  // Boxes already apart that move further apart on that axis, on either side, never touch.
  EXPECT_FALSE(GI_Math::AABBSweepAABB({0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {5, 0, 0}, {9, 0, 0}, {1, 1, 1}, u0, u1));
  EXPECT_FALSE(GI_Math::AABBSweepAABB({0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, -5}, {0, 0, -9}, {1, 1, 1}, u0, u1));
  EXPECT_FALSE(GI_Math::AABBSweepAABB({0, 0, 0}, {0, 0, 4}, {1, 1, 1}, {0, 0, 5}, {0, 0, 12}, {1, 1, 1}, u0, u1));
}

TEST(GiMath, MatrixAndLocalAxes) {
  Vector3 right, up, look;
  GI_Math::LocalAxisFromQuaternion(Quaternion::identity(), right, up, look);
  ExpectNear(right, {1, 0, 0});
  ExpectNear(up, {0, 1, 0});
  ExpectNear(look, {0, 0, 1});
  Quaternion turn = Quaternion::AngleAxis(90, Vector3::up());
  GI_Math::LocalAxisFromQuaternion(turn, right, up, look);
  ExpectNear(right, {0, 0, -1});
  ExpectNear(look, {1, 0, 0});
  ExpectNear(up, {0, 1, 0});
  // For any unit quaternion the rows are the rotated axes.
  Quaternion q = Quaternion::Euler(20, 35, -10);
  GI_Math::LocalAxisFromQuaternion(q, right, up, look);
  ExpectNear(right, q * Vector3::right());
  ExpectNear(up, q * Vector3::up());
  ExpectNear(look, q * Vector3::forward());
  Matrix4x4 m = GI_Math::MatrixFromQuaternion(q);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(GI_Math::At(m, 3, k), 0.0f);
    EXPECT_EQ(GI_Math::At(m, k, 3), 0.0f);
  }
  EXPECT_EQ(GI_Math::At(m, 3, 3), 1.0f);
  // The 3x3 writer leaves the rest of the matrix alone.
  Matrix4x4 r;
  GI_Math::At(r, 3, 0) = 42;
  GI_Math::UtilMatrixFromQuaternion(r, q);
  EXPECT_EQ(GI_Math::At(r, 3, 0), 42);
}

TEST(GiMath, Determinants) {
  EXPECT_FLOAT_EQ(GI_MathTestAccess::Det2(1, 2, 3, 4), -2);
  EXPECT_FLOAT_EQ(GI_MathTestAccess::Det3({2, 0, 1, 1, 3, 2, 1, 1, 1}), 0);
  EXPECT_FLOAT_EQ(GI_MathTestAccess::Det3({6, 1, 1, 4, -2, 5, 2, 8, 7}), -306);
  EXPECT_FLOAT_EQ(GI_MathTestAccess::Det4({1, 0, 2, -1, 3, 0, 0, 5, 2, 1, 4, -3, 1, 0, 5, 0}), 30);
}

TEST(GiMath, DistanceToLineSegmentUsesTheInfiniteLine) {
  struct Case {
    Vector3 p, a, b;
    float expected;
  };
  const Case cases[] = {
      {{0, 0, 3}, {-1, 0, 0}, {1, 0, 0}, 3},   // beside the middle
      {{10, 0, 2}, {-1, 0, 0}, {1, 0, 0}, 2},  // beyond the end: distance to the extended line
      {{0, 4, 0}, {0, 0, -5}, {0, 0, 5}, 4},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(GI_Math::DistanceToLineSegment(c.p, c.a, c.b), c.expected);
  EXPECT_TRUE(std::isnan(GI_Math::DistanceToLineSegment({1, 1, 1}, {2, 2, 2}, {2, 2, 2})));
}

TEST(GiMath, RayIntersectPlaneAndSigns) {
  EXPECT_FLOAT_EQ(GI_Math::RayIntersectPlane({0, 10, 0}, {0, 0, 0}, {0, 1, 0}, {0, 2, 0}), 0.8f);
  EXPECT_FLOAT_EQ(GI_Math::RayIntersectPlane({0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 3, 0}), 3.0f);
  EXPECT_TRUE(GI_Math::HaveTheSameSign(0, 5));
  EXPECT_FALSE(GI_Math::HaveTheSameSign(0, -5));
  EXPECT_TRUE(GI_Math::HaveTheSameSign(-1, -5));
}

TEST(GiMath, SphereIntersectPlane) {
  struct Case {
    Vector3 centre;
    Vector3 velocity;
    float tMaxIn;
    bool hit;
    float tMaxOut;
  };
  const Vector3 n{0, 1, 0}, point{0, 0, 0};
  const Case cases[] = {
      {{0, 5, 0}, {0, -2, 0}, 10, true, 2},         // falls 4 m to touch at 2 s
      {{0, 5, 0}, {0, -2, 0}, 1, false, 1},         // contact after the time of interest
      {{0, 5, 0}, {0, 2, 0}, 10, false, 10},        // moving away
      {{0, 0.5f, 0}, {0, -1, 0}, 10, true, -0.5f},  // already cutting: depth returned
      {{0, -1.5f, 0}, {0, -1, 0}, 10, false, 10},   // centre behind the plane
      {{0, 0.5f, 0}, {0, 0, 0}, 10, false, 10},     // cutting but not approaching
  };
  for (const Case& c : cases) {
    float tMax = c.tMaxIn;
    EXPECT_EQ(GI_Math::SphereIntersectPlane(c.centre, 1, c.velocity, n, point, tMax), c.hit) << c.centre.y;
    EXPECT_FLOAT_EQ(tMax, c.tMaxOut);
  }
}

}  // namespace
}  // namespace kestrova
