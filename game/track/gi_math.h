#pragma once
// Small geometry and number helpers of the track code: the local axes of an interface, the
// distance of a point from a lane, sweep tests of moving spheres and boxes, plane tests.
// A 4x4 matrix is addressed as (row, column) through GI_Math::At.

#include "platform/math.h"

namespace kestrova {

class GI_Math {
 public:
  static constexpr float PI = 3.1415927f;
  static constexpr float ONEOVERPI = 0.31830987f;
  static constexpr float DEGTORAD = 0.017453292f;
  static constexpr float RADTODEG = 57.295776f;
  static constexpr float MX_EPS1 = 0.1f;
  static constexpr float MX_EPS2 = 0.01f;
  static constexpr float MX_EPS3 = 0.001f;
  static constexpr float MX_EPS4 = 1e-4f;
  static constexpr float MX_EPS5 = 1e-5f;
  static constexpr float MX_EPS6 = 1e-6f;
  static constexpr float MX_EPS7 = 1e-7f;
  static constexpr float MX_EPS8 = 1e-8f;
  static constexpr float MX_EPS9 = 1e-9f;
  static constexpr float MX_EPS10 = 1e-10f;
  static constexpr float MPSTOMPH = 2.2369363f;
  static constexpr float MPHTOMPS = 0.44704f;
  static constexpr float METERSTOMILES = 0.0006213712f;

  static float Maxf(float a, float b) { return a >= b ? a : b; }
  static float Minf(float a, float b) { return a <= b ? a : b; }
  static float DegToRad(float deg) { return deg * DEGTORAD; }
  static float RadToDeg(float rad) { return rad * RADTODEG; }
  static void Swapf(float& a, float& b);
  static void Swap(float& a, float& b) { Swapf(a, b); }

  // The roots are not ordered: r1 is the larger only when a > 0. Outputs are untouched on false.
  static bool QuadraticFormula(float a, float b, float c, float& r1, float& r2);
  // u0 <= u1 on success; the parameters are not clamped to [0, 1], the caller judges them.
  static bool SphereSweepSphere(float radiusA, Vector3 aPos0, Vector3 aPos1, float radiusB, Vector3 bPos0,
                                Vector3 bPos1, float& u0, float& u1);
  static bool AABBSweepAABB(Vector3 APos1, Vector3 APos2, Vector3 AExt, Vector3 BPos1, Vector3 BPos2, Vector3 BExt,
                            float& u0, float& u1);

  // Element (row, column) of a matrix.
  static float& At(Matrix4x4& m, int row, int column) { return m.m[column][row]; }
  static float At(const Matrix4x4& m, int row, int column) { return m.m[column][row]; }
  // Writes the upper-left 3x3 only; row k is the image of axis k. q is not normalised.
  static void UtilMatrixFromQuaternion(Matrix4x4& r, Quaternion q);
  static Matrix4x4 MatrixFromQuaternion(Quaternion Q);
  static void LocalAxisFromQuaternion(Quaternion Q, Vector3& Right, Vector3& Up, Vector3& Look);

  // Distance to the infinite line through the two points (the projection is not clamped).
  static float DistanceToLineSegment(Vector3 vecPoint, Vector3 vecStart, Vector3 vecEnd);
  static float RayIntersectPlane(Vector3 rayStart, Vector3 rayEnd, Vector3 planeNormal, Vector3 planePoint);
  static bool HaveTheSameSign(float first, float second);
  static bool SphereIntersectPlane(Vector3 sphereCenter, float sphereRadius, Vector3 sphereVelocity,
                                   Vector3 planeNormal, Vector3 planePoint, float& tMax);

 private:
  friend struct GI_MathTestAccess;
  static bool AABBIntersectAABB(Vector3 APos, Vector3 AExt, Vector3 BPos, Vector3 BExt);
  static float UtilDeterminant2(float _11, float _12, float _21, float _22);
  static float UtilDeterminant3(float _11, float _12, float _13, float _21, float _22, float _23, float _31, float _32,
                                float _33);
  static float UtilDeterminant4(float _11, float _12, float _13, float _14, float _21, float _22, float _23, float _24,
                                float _31, float _32, float _33, float _34, float _41, float _42, float _43, float _44);
};

}  // namespace kestrova
