/*
 * Hash scrambles a lattice point, ValueNoise blends the four around a sample, and Fractal sums
 * such blends at doubling periods, with no state between calls.
 */
#include "tools/texgen/noise.h"

#include <cmath>

namespace kestrova::texgen {

float Hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h =
      static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // 24 bits fit a float exactly, so the largest result, 16777215/16777216, stays below 1.
  return static_cast<float>(h & 0xFFFFFFu) / 16777216.0f;
}

float ValueNoise(float u, float v, int period, std::uint32_t seed) {
  const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // With period 8, corner 8 becomes 0, so the right edge meets the left; the second addition
  // handles negative indices.
  auto wrap = [period](int i) { return ((i % period) + period) % period; };
  auto at = [&](int i, int j) { return Hash(wrap(i), wrap(j), seed); };
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return top + (bottom - top) * sy;
}

float Fractal(float u, float v, int period, int octaves, std::uint32_t seed) {
  float sum = 0.0f, weight = 0.5f, total = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    sum += ValueNoise(u, v, period << o, seed + static_cast<std::uint32_t>(o) * 101u) * weight;
    total += weight;
    weight *= 0.5f;
  }
  // Three octaves weigh 0.875 in total, so dividing restores the range; octaves must be at least
  // 1.
  return sum / total;
}

}  // namespace kestrova::texgen
