#pragma once
// Printable target pictures: dense, high-contrast texture that gives the tracker corners
// everywhere, the car model the target unlocks, and the car's name.

#include <cstdint>
#include <string>

#include <opencv2/core.hpp>

#include "game/scenes/models/car_model.h"

namespace kestrova::targetgen {

inline constexpr int kTargetWidth = 840, kTargetHeight = 592;            // A5 landscape at ~100 dpi
inline constexpr float kPrintedWidth = 0.210f, kPrintedHeight = 0.148f;  // metres

// A small deterministic generator (the same pictures on every machine and library).
class Dice {
 public:
  explicit Dice(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint64_t Next();
  int Int(int lo, int hi);  // lo..hi inclusive
  double Unit();            // 0..1

 private:
  std::uint64_t state_;
};

std::uint64_t SeedOf(const std::string& text);

// Covers `canvas` (BGR) with shapes of every size in strong colours.
void PaintTexture(cv::Mat& canvas, std::uint64_t seed, int shapes);

struct TargetLook {
  std::string id;    // seeds the texture
  std::string name;  // printed under the car
  models::CarStyle car;
};

cv::Mat MakeTargetPicture(const TargetLook& look);

}  // namespace kestrova::targetgen
