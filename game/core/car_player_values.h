#pragma once
// The run-time record of one owned car, kept by the profile.

#include <cstdint>
#include <string>

namespace kestrova {

struct CarPlayerValues {
  std::string carID;
  std::int32_t colorIndex = 0;           // index into the car's carPaints
  std::int32_t garagePositionIndex = 0;  // garage anchor of the car

  CarPlayerValues() = default;
  // Reads <ID>_COLOR and <ID>_POS (default 0) through the profile's cloud-aware accessor.
  explicit CarPlayerValues(const std::string& carID);
};

}  // namespace kestrova
