#pragma once
// The server's first look at a posted inputs file, before any process is started for it: the
// header, strictly, and the shape of every step line. The game's own parser reads the numbers
// when it simulates the run.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrova::services {

struct RunHeader {
  std::string gameVersion;
  std::uint32_t seed = 0;
  std::string car;
  std::string challenge;
  bool computerDriven = false;
  std::size_t steps = 0;
  std::size_t reloads = 0;  // steps that restart the race
};

struct RunHeaderResult {
  RunHeader header;
  std::string error;  // empty when the file has the right shape
};

// Refuses more than maxSteps steps, a header out of order, a step line that is not five
// plain numbers, and a step count that does not match the lines.
RunHeaderResult ParseRunHeader(std::string_view text, std::size_t maxSteps);

}  // namespace kestrova::services
