#include "game/core/math_utils.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace kestrova {

namespace {
// Two digits with a leading zero, as the "00" format writes them (a negative part keeps
// its sign in front).
std::string TwoDigits(long long v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, v < 0 ? "-%02lld" : "%02lld", v < 0 ? -v : v);
  return buffer;
}

constexpr const char* kNoTime = "--:--.--";

long long Floor(float v) { return FloorToInteger(v); }
}  // namespace

std::int64_t TruncateToInteger(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is the first double beyond the range; -2^63 is its lowest value.
  if (value >= 0x1p63) return INT64_MAX;
  if (value <= -0x1p63) return INT64_MIN;
  return static_cast<std::int64_t>(value);
}

std::int64_t FloorToInteger(double value) { return TruncateToInteger(std::floor(value)); }

std::string TimeText(float seconds) {
  if (!std::isfinite(seconds)) return kNoTime;
  // Each part floors on its own, in 32-bit float as the scores are stored; the remainders
  // keep the sign of the floored value.
  long long minutes = Floor(seconds / 60.0f);
  long long secs = Floor(seconds) % 60;
  long long hundredths = Floor(seconds * 100.0f) % 100;
  return std::to_string(minutes) + ":" + TwoDigits(secs) + "." + TwoDigits(hundredths);
}

std::string FixedText(float value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
  return buffer;
}

std::string SpeedText(float kmh, int decimals) { return FixedText(kmh, decimals) + " km/h"; }

std::string FloatText(float value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string MathUtils::FloatToTimeString(float value) {
  if (!std::isfinite(value)) return kNoTime;
  long long s = Floor(value);
  long long hundredths = Floor(value * 100.0f) % 100;
  if (value > 3600)
    return std::to_string(s / 3600) + ":" + TwoDigits((s / 60) % 60) + ":" + TwoDigits(s % 60) + "." +
           TwoDigits(hundredths);
  return std::to_string(s / 60) + ":" + TwoDigits(s % 60) + "." + TwoDigits(hundredths);
}

}  // namespace kestrova
