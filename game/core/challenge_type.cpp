/*
 * Converts challenge types to and from their names through one table, so a type added to the
 * enumeration needs an entry there to be printed by name and parsed.
 */
#include "game/core/challenge_type.h"

#include <array>
#include <utility>

namespace kestrova {

namespace {
constexpr std::array<std::pair<ChallengeType, const char*>, 5> kNames = {{
    {ChallengeType::RACE, "RACE"},
    {ChallengeType::TIME_ATTACK, "TIME_ATTACK"},
    {ChallengeType::TOP_SPEED, "TOP_SPEED"},
    {ChallengeType::DELIVERY, "DELIVERY"},
    {ChallengeType::TEST_DRIVE, "TEST_DRIVE"},
}};
}  // namespace

std::string ToString(ChallengeType type) {
  for (const auto& [value, name] : kNames)
    if (value == type) return name;
  return std::to_string(static_cast<std::int32_t>(type));
}

// The comparison is case-sensitive and `out` keeps its value on failure. The number text that
// ToString gives for an unlisted value is not accepted.
bool ParseChallengeType(const std::string& text, ChallengeType& out) {
  for (const auto& [value, name] : kNames)
    if (text == name) {
      out = value;
      return true;
    }
  return false;
}

}  // namespace kestrova
