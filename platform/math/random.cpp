/*
 * Draws every number from one static engine, so each result depends on the last seed and on the
 * draws made since.
 */
#include "platform/math/random.h"

namespace kestrova {

std::mt19937& Random::Engine() {
  static std::mt19937 engine(1);
  return engine;
}

void Random::InitState(std::uint32_t seed) { Engine().seed(seed); }

float Random::value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(Engine()); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int Random::Range(int min, int max) {
  // An empty range answers min and draws nothing.
  if (max <= min) return min;
  return std::uniform_int_distribution<int>(min, max - 1)(Engine());
}

}  // namespace kestrova
