#pragma once
// Tileable value noise for the procedural textures: every lattice wraps at its period, so a
// texture made from it repeats without a seam. Pure functions of their inputs, so the tool
// writes the same bytes on every run.

#include <cstdint>

namespace kestrova::texgen {

// A value in [0, 1) for a lattice point.
float Hash(int x, int y, std::uint32_t seed);
// Smooth noise in [0, 1) at (u, v) in [0, 1)², on a lattice of `period` cells a side.
float ValueNoise(float u, float v, int period, std::uint32_t seed);
// Octaves of value noise from `period` cells up, each twice as fine and half as strong.
float Fractal(float u, float v, int period, int octaves, std::uint32_t seed);

}  // namespace kestrova::texgen
