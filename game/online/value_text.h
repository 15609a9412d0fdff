#pragma once
// A leaderboard value as the game writes it, shared with the services' web pages: hundredths
// of a second as m:ss.hh, or a top speed in km/h.

#include <cstdint>
#include <string>

namespace kestrova {

std::string LeaderboardValueText(bool speed, std::int64_t value);

}  // namespace kestrova
