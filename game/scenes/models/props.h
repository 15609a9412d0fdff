#pragma once
// The repeated pieces of track scenery, one shared mesh each so that every copy draws in one
// instanced batch: three kinds of tree, a bush, a boulder, a village house and its roof, a
// grandstand, a pit garage, a tyre wall, a street lamp and a tunnel light. Each stands on its
// origin and faces +z (the road lies along its local z axis, to its -x side for roadside
// pieces).

#include <string>
#include <vector>

#include "platform/mesh.h"

namespace kestrova::models {

struct PropKind {
  const char* name;     // "conifer", "broadleaf", ...
  const char* texture;  // texture under data/textures ("" none: vertex colours only)
  const char* tag;      // the developer switches' group
};

const std::vector<PropKind>& PropKinds();
// The shared mesh of a kind; null for an unknown name.
MeshPtr PropMesh(const std::string& kind);

}  // namespace kestrova::models
