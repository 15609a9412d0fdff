#pragma once
// Writes a car as glTF 2.0 binary: one node per part under a node per level of detail, one
// metallic-roughness material per kind of surface, and the physics' box in the root's extras.

#include <array>
#include <string>

#include "tools/cargen/car_parts.h"

namespace kestrova::cargen {

struct ColliderBox {
  Vector3 center, size;  // metres, the car's frame
};

struct WrittenCar {
  bool ok = false;
  std::string error;
  std::array<int, 3> triangles{};  // per level
};

WrittenCar WriteCarGlb(const std::string& id, const CarParts& car, const ColliderBox& collider,
                       const std::string& path);

}  // namespace kestrova::cargen
