#pragma once
// The surface textures of the tracks and their scenery, made from noise and a few painted
// shapes. Each is tileable: u repeats across a road or along a wall, v along the road.

#include <string>
#include <vector>

#include "platform/rendering/image.h"

namespace kestrova::texgen {

struct NamedTexture {
  std::string name;  // file name under data/textures, without ".png"
  Image image;
};

std::vector<NamedTexture> MakeTextures();

}  // namespace kestrova::texgen
