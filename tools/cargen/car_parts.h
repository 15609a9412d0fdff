#pragma once
// The whole car as parts, each a mesh with one material, in the game's frame (origin on the
// ground between the axles, x right, y up, z forward), before levels of detail.

#include <string>
#include <vector>

#include "platform/mesh.h"
#include "tools/cargen/body_shape.h"

namespace kestrova::cargen {

// A metallic-roughness material as glTF carries it.
struct PartMaterial {
  std::string name;
  Color baseColor;
  float metallic = 0, roughness = 0.5f;
  Color emissive = Color::black();
  bool blend = false;  // base colour alpha is the opacity
};

struct Part {
  std::string name;
  int material = 0;
  Mesh mesh;
};

struct Wheel {
  std::string name;  // WheelFL, WheelFR, WheelRL, WheelRR
  Vector3 position;
  std::vector<Part> parts;  // the tyre and the rim, about the wheel's centre
};

struct CarParts {
  std::vector<PartMaterial> materials;
  std::vector<Part> parts;
  std::vector<Wheel> wheels;
};

CarParts BuildCarParts(const CarDescription& car, const WheelPlacement& wheels);

}  // namespace kestrova::cargen
