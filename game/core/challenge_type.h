#pragma once
// The two small enumerations that go with the authored records.

#include <cstdint>
#include <string>

namespace kestrova {

enum class ChallengeType : std::int32_t {
  RACE = 0,         // against one computer opponent
  TIME_ATTACK = 1,  // against the clock and a ghost
  TOP_SPEED = 2,    // speed through a speed trap
  DELIVERY = 3,     // against the clock without damage
  TEST_DRIVE = 4,   // free drive
};

// Who drives a car object: decides its paint and its minimap marker.
enum class PilotType : std::int32_t { player = 0, opponent = 1, traffic = 2, ghost = 3 };

// The enumeration value's name ("RACE"...), or its number for a value outside the list.
std::string ToString(ChallengeType type);
// Parses a name as written by ToString; false for an unknown name.
bool ParseChallengeType(const std::string& text, ChallengeType& out);

}  // namespace kestrova
