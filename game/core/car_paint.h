#pragma once
// One paint a car can wear; also an entry of the global paint catalogue.

#include <string>

#include "platform/math.h"

namespace kestrova {

struct CarPaint {
  std::string unlockID;        // identifier in the global catalogue
  std::string garagePaintMat;  // material name used while no race sequence exists
  std::string racePaintMat;    // material name used in a race scene
  Color uiColor;               // flat colour: minimap marker and colour swatches
};

}  // namespace kestrova
