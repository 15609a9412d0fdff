/*
 * Resets the lane survey to infinite distances, which any finite report undercuts.
 */
#include "game/ai/race_driver_lane_speed_info.h"

namespace kestrova {

void RaceDriverLaneSpeedInfo::Clear() {
  CarCount = 0;
  CarSpeedSum = 0;
  Distance.fill(Mathf::Infinity);
  Speed.fill(Mathf::Infinity);
}

}  // namespace kestrova
