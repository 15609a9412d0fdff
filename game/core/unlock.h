#pragma once
// One step of the points ladder.

#include <cstdint>
#include <string>

namespace kestrova {

struct Unlock {
  std::int32_t totalPointsToUnlock = 0;  // unlocked at or above this points total
  // Without an underscore: a paint (some CarPaint::unlockID). With one: another item
  // ("Bonus_Car" gives the bonus car).
  std::string unlockID;
};

}  // namespace kestrova
