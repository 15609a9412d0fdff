/*
 * Supplies collision tests and small matrix helpers that work on their arguments alone and keep no
 * state. The sweeps first deal with shapes that already overlap, then use the movement of B as
 * seen from A, and write start and end of the contact to u0 and u1 as fractions of the step. The
 * quaternion functions build on each other, from matrix cells up to the three axes.
 */
#include "game/track/gi_math.h"

#include <cmath>
#include <utility>

namespace kestrova {

void GI_Math::Swapf(float& a, float& b) { std::swap(a, b); }

// Fails when a is 0 or there is no real root, leaving r1 and r2 untouched. For positive a, r1 is
// the larger root.
bool GI_Math::QuadraticFormula(float a, float b, float c, float& r1, float& r2) {
  if (a == 0.0f) return false;
  float d = b * b - 4.0f * a * c;
  if (d < 0.0f) return false;
  float root = std::sqrt(d);
  r1 = (-b + root) / (2.0f * a);
  r2 = (-b - root) / (2.0f * a);
  return true;
}

bool GI_Math::SphereSweepSphere(float radiusA, Vector3 aPos0, Vector3 aPos1, float radiusB, Vector3 bPos0,
                                Vector3 bPos1, float& u0, float& u1) {
  Vector3 va = aPos1 - aPos0;
  Vector3 vb = bPos1 - bPos0;
  Vector3 ab = bPos0 - aPos0;
  Vector3 v = vb - va;
  float r = radiusA + radiusB;
  float abab = Vector3::Dot(ab, ab);
  if (abab <= r * r) {
    u0 = 0.0f;
    u1 = 0.0f;
    return true;
  }
  // Solves for the u at which the centres are r apart. Radii of 1, A going from x 0 to 10 and B
  // resting at 5 give a 100, b -100 and c 21, hence u0 0.3 and u1 0.7. Spheres moving alike give a
  // 0 and no hit.
  float a = Vector3::Dot(v, v);
  float b = 2.0f * Vector3::Dot(v, ab);
  float c = abab - r * r;
  if (!QuadraticFormula(a, b, c, u0, u1)) return false;
  if (u0 > u1) Swapf(u0, u1);
  // The roots are not limited to 0..1, so a meeting before or after the step also returns true.
  return true;
}

// Extents are half sizes, and boxes that just touch count as overlapping.
bool GI_Math::AABBIntersectAABB(Vector3 APos, Vector3 AExt, Vector3 BPos, Vector3 BExt) {
  for (int axis = 0; axis < 3; ++axis)
    if (std::fabs(BPos[axis] - APos[axis]) > AExt[axis] + BExt[axis]) return false;
  return true;
}

bool GI_Math::AABBSweepAABB(Vector3 APos1, Vector3 APos2, Vector3 AExt, Vector3 BPos1, Vector3 BPos2, Vector3 BExt,
                            float& u0, float& u1) {
  Vector3 v = (BPos2 - BPos1) - (APos2 - APos1);
  Vector3 entry{0, 0, 0};
  Vector3 exit{1, 1, 1};
  if (AABBIntersectAABB(APos1, AExt, BPos1, BExt)) {
    u0 = 0.0f;
    u1 = 0.0f;
    return true;
  }
  for (int axis = 0; axis < 3; ++axis) {
    float amax = APos1[axis] + AExt[axis];
    float amin = APos1[axis] - AExt[axis];
    float bmax = BPos1[axis] + BExt[axis];
    float bmin = BPos1[axis] - BExt[axis];
    float va = v[axis];
    // Boxes apart on an axis they do not move along, or move apart along, never meet.
    if (amax < bmin && va >= 0.0f) return false;
    if (bmax < amin && va <= 0.0f) return false;
    if (amax < bmin && va < 0.0f)
      entry[axis] = (amax - bmin) / va;
    else if (bmax < amin && va > 0.0f)
      entry[axis] = (amin - bmax) / va;
    if (bmax > amin && va < 0.0f)
      exit[axis] = (amin - bmax) / va;
    else if (amax > bmin && va > 0.0f)
      exit[axis] = (amax - bmin) / va;
  }
  // The boxes meet once the last axis overlaps and part when the first one separates. With half
  // sizes of 1, A resting at x 0 and B going from 5 to -5, entry is 0.3 and exit 0.7.
  u0 = Maxf(entry.x, Maxf(entry.y, entry.z));
  u1 = Minf(exit.x, Minf(exit.y, exit.z));
  return u0 <= u1;
}

// Expects a unit quaternion and writes just the nine rotation cells. Each first index holds one
// rotated axis: a quarter turn about z puts (0, 1, 0) at index 0, which LocalAxisFromQuaternion
// returns as Right.
void GI_Math::UtilMatrixFromQuaternion(Matrix4x4& r, Quaternion q) {
  float x = q.x, y = q.y, z = q.z, w = q.w;
  At(r, 0, 0) = 1.0f - 2.0f * (y * y + z * z);
  At(r, 0, 1) = 2.0f * x * y + 2.0f * w * z;
  At(r, 0, 2) = 2.0f * x * z - 2.0f * w * y;
  At(r, 1, 0) = 2.0f * x * y - 2.0f * w * z;
  At(r, 1, 1) = 1.0f - 2.0f * (x * x + z * z);
  At(r, 1, 2) = 2.0f * y * z + 2.0f * w * x;
  At(r, 2, 0) = 2.0f * x * z + 2.0f * w * y;
  At(r, 2, 1) = 2.0f * y * z - 2.0f * w * x;
  At(r, 2, 2) = 1.0f - 2.0f * (x * x + y * y);
}

Matrix4x4 GI_Math::MatrixFromQuaternion(Quaternion Q) {
  Matrix4x4 r;
  for (auto& column : r.m)
    for (float& e : column) e = 0.0f;
  UtilMatrixFromQuaternion(r, Q);
  At(r, 3, 0) = 0.0f;
  At(r, 3, 1) = 0.0f;
  At(r, 3, 2) = 0.0f;
  At(r, 0, 3) = 0.0f;
  At(r, 1, 3) = 0.0f;
  At(r, 2, 3) = 0.0f;
  At(r, 3, 3) = 1.0f;
  return r;
}

void GI_Math::LocalAxisFromQuaternion(Quaternion Q, Vector3& Right, Vector3& Up, Vector3& Look) {
  Matrix4x4 r = MatrixFromQuaternion(Q);
  Right = {At(r, 0, 0), At(r, 0, 1), At(r, 0, 2)};
  Up = {At(r, 1, 0), At(r, 1, 1), At(r, 1, 2)};
  Look = {At(r, 2, 0), At(r, 2, 1), At(r, 2, 2)};
}

float GI_Math::UtilDeterminant2(float _11, float _12, float _21, float _22) { return _11 * _22 - _12 * _21; }

float GI_Math::UtilDeterminant3(float _11, float _12, float _13, float _21, float _22, float _23, float _31, float _32,
                                float _33) {
  return _11 * UtilDeterminant2(_22, _23, _32, _33) - _12 * UtilDeterminant2(_21, _23, _31, _33) +
         _13 * UtilDeterminant2(_21, _22, _31, _32);
}

float GI_Math::UtilDeterminant4(float _11, float _12, float _13, float _14, float _21, float _22, float _23, float _24,
                                float _31, float _32, float _33, float _34, float _41, float _42, float _43,
                                float _44) {
  return _11 * UtilDeterminant3(_22, _23, _24, _32, _33, _34, _42, _43, _44) -
         _12 * UtilDeterminant3(_21, _23, _24, _31, _33, _34, _41, _43, _44) +
         _13 * UtilDeterminant3(_21, _22, _24, _31, _32, _34, _41, _42, _44) -
         _14 * UtilDeterminant3(_21, _22, _23, _31, _32, _33, _41, _42, _43);
}

float GI_Math::DistanceToLineSegment(Vector3 vecPoint, Vector3 vecStart, Vector3 vecEnd) {
  // Divided by the raw length (not normalized()), so a zero-length segment yields NaN
  // rather than a silent zero direction.
  Vector3 d = vecEnd - vecStart;
  d = d / d.magnitude();
  // s is not limited to the segment, so the distance is to the endless line: from (0, 0, 0) to (1,
  // 0, 0), the point (5, 2, 0) gives 2.
  float s = Vector3::Dot(d, vecPoint - vecStart);
  return (vecPoint - (vecStart + d * s)).magnitude();
}

float GI_Math::RayIntersectPlane(Vector3 rayStart, Vector3 rayEnd, Vector3 planeNormal, Vector3 planePoint) {
  // Gives the fraction of the way from start to end: going from height 10 to 0 through a level
  // plane at height 4 gives 6 / 10 = 0.6. A ray parallel to the plane divides by zero.
  return Vector3::Dot(rayStart - planePoint, planeNormal) / -Vector3::Dot(rayEnd - rayStart, planeNormal);
}

bool GI_Math::HaveTheSameSign(float first, float second) {
  // Zero counts as positive, so 0 and -3 differ.
  float a = first >= 0.0f ? 1.0f : -1.0f;
  float b = second >= 0.0f ? 1.0f : -1.0f;
  return a == b;
}

bool GI_Math::SphereIntersectPlane(Vector3 sphereCenter, float sphereRadius, Vector3 sphereVelocity,
                                   Vector3 planeNormal, Vector3 planePoint, float& tMax) {
  // The gap between the sphere's near side and the plane, negative once they overlap: a centre 5
  // away and radius 1 give 4.
  float d = Vector3::Dot(sphereCenter - planePoint, planeNormal) - sphereRadius;
  float vn = Vector3::Dot(sphereVelocity, planeNormal);
  if (d >= 0.0f && vn <= -1e-7f) {
    float t = -(d / vn);
    // tMax is lowered to each accepted hit, so passing it on through several planes keeps the
    // earliest.
    if (t > tMax) return false;
    tMax = t;
    return true;
  }
  if (vn > -1e-5f || d < -sphereRadius) return false;
  // d is negative here, so on an overlap tMax receives a depth instead of a time.
  tMax = d;
  return true;
}

}  // namespace kestrova
