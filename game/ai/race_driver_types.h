#pragma once
// The small enumerations shared by every driver of a car and by the sensors that watch it.

#include <cstdint>

namespace kestrova {

enum class RaceDriverNavigationMode : std::int32_t {
  LineFollowing = 0,
  SpeedAveraging = 1,  // set for one step by a car in recovery ahead (its sphere sensor)
  ObstacleAvoidance = 2,
  Recovery = 3,  // stuck, crawling or facing the wrong way
};

enum class RaceDriverRecoveryDriveMode : std::int32_t { Forward = 0, Reverse = 1 };

// Which sensor of a car reported; also the slot of the AI's threat list.
enum class ThreatRegion : std::int32_t { Front = 0, Left = 1, Right = 2, LongRange = 3, Sphere = 4, Merge = 5 };

inline constexpr int kThreatRegionCount = 6;

}  // namespace kestrova
