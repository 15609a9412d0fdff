#pragma once
// The one seedable source of random numbers, so that a headless run repeats exactly.

#include <cstdint>
#include <random>

namespace kestrova {

class Random {
 public:
  static void InitState(std::uint32_t seed);
  // Uniform in [min, max] for floats; [min, max) for integers, like the usual game convention.
  static float Range(float min, float max);
  static int Range(int min, int max);
  static float value();  // [0, 1]
  static std::mt19937& Engine();
};

}  // namespace kestrova
