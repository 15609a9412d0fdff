/*
 * Gives race states readable names and steps from one to the next by adding one to the underlying
 * integer.
 */
#include "game/race/race_sequence.h"

#include <string>

namespace kestrova {

const char* ToString(RaceSequence state) {
  switch (state) {
    case RaceSequence::LOAD: return "LOAD";
    case RaceSequence::CHANGETRACK: return "CHANGETRACK";
    case RaceSequence::SPAWN: return "SPAWN";
    case RaceSequence::COUNTDOWN: return "COUNTDOWN";
    case RaceSequence::DRIVE: return "DRIVE";
    case RaceSequence::RESULTS: return "RESULTS";
    case RaceSequence::UNLOAD: return "UNLOAD";
  }
  // Values past UNLOAD only come from advancing UNLOAD; keep their number readable.
  thread_local std::string number;
  // The buffer outlives the call but is shared by calls on this thread, so the pointer is good
  // only until the next unlisted value.
  number = std::to_string(static_cast<int>(state));
  return number.c_str();
}

RaceSequence Next(RaceSequence state) { return static_cast<RaceSequence>(static_cast<int>(state) + 1); }

}  // namespace kestrova
