#pragma once
// The description of a collider's shape that the physics world builds Bullet shapes from.

#include "platform/math.h"
#include "platform/mesh.h"

namespace kestrova::physics_detail {

struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Mesh } kind = Kind::Box;
  Vector3 center;         // local offset
  Vector3 size{1, 1, 1};  // box
  float radius = 0.5f;    // sphere, capsule
  float height = 2.0f;    // capsule, caps included
  int direction = 1;      // capsule axis
  MeshPtr mesh;
  Vector3 scale{1, 1, 1};  // lossy scale of the collider's object, filled by the world
  bool operator==(const ColliderShape&) const = default;
};

}  // namespace kestrova::physics_detail
