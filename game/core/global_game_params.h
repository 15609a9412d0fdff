#pragma once
// The single global record: points ladder, paint catalogue, default cars and the bonus car.

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/car_paint.h"
#include "game/core/unlock.h"

namespace kestrova {

struct GlobalGameParams {
  std::vector<Unlock> unlocks;      // ascending totalPointsToUnlock; entry i gates paint i of every car
  std::vector<CarPaint> carPaints;  // catalogue searched by identifier
  // Owned from the first start; the position of a code is the car's garage anchor.
  std::vector<std::string> defaultUnlockedCarIDs;
  std::string bonusCarID;           // given when "Bonus_Car" unlocks
  std::int32_t bonusCarAnchor = 0;  // carried; the bonus car takes anchor defaultUnlockedCarIDs.size()
};

}  // namespace kestrova
