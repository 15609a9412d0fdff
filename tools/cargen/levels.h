#pragma once
// Levels of detail: a part's mesh simplified to a share of its triangles.

#include <array>

#include "platform/mesh.h"

namespace kestrova::cargen {

inline constexpr int kLevels = 3;
// The share of the full mesh's triangles each level aims at, and the triangles a whole car may
// have at each level (the budget the tool refuses to exceed).
inline constexpr std::array<float, kLevels> kLevelShare{1.0f, 0.3f, 0.1f};
inline constexpr std::array<int, kLevels> kTriangleBudget{60000, 18000, 6000};

// The mesh at `level` (0 is the mesh itself); unused vertices are dropped.
Mesh Simplified(const Mesh& mesh, int level);

}  // namespace kestrova::cargen
