#pragma once
// The seven states of a race session. Their order matters: code compares states by it (the
// controls run only past COUNTDOWN, the quality watchdog only past SPAWN).

#include <cstdint>

namespace kestrova {

enum class RaceSequence : std::int32_t {
  LOAD = 0,
  CHANGETRACK = 1,
  SPAWN = 2,
  COUNTDOWN = 3,
  DRIVE = 4,
  RESULTS = 5,
  UNLOAD = 6,
};

// The enumeration name ("LOAD" ... "UNLOAD"), or the number for a value outside the list.
const char* ToString(RaceSequence state);
// The state after `state`; UNLOAD + 1 is a value outside the list, as with any int arithmetic.
RaceSequence Next(RaceSequence state);

}  // namespace kestrova
