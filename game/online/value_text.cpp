#include "game/online/value_text.h"

#include <cstdio>

namespace kestrova {

std::string LeaderboardValueText(bool speed, std::int64_t value) {
  if (speed) return std::to_string(value) + " km/h";
  // Whole hundredths, so the parts come out exact where float division would not.
  std::int64_t v = value < 0 ? 0 : value;
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", static_cast<long long>(v / 6000),
                static_cast<long long>(v / 100 % 60), static_cast<long long>(v % 100));
  return text;
}

}  // namespace kestrova
