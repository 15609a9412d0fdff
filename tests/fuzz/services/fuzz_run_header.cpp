// Feeds arbitrary bytes to the server's first look at a posted inputs file. Whatever comes
// in, an accepted file must have exactly the steps its header counts, within the cap.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/run_header.h"

using namespace kestrova::services;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  constexpr std::size_t kMaxSteps = 64;
  RunHeaderResult result = ParseRunHeader(text, kMaxSteps);
  if (!result.error.empty()) return 0;
  if (result.header.steps > kMaxSteps || result.header.car.empty() || result.header.challenge.empty()) std::abort();
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  // Seven header lines and one per step; the last line may lack its line break.
  if (lines + 1 < 7 + result.header.steps || lines > 7 + result.header.steps) std::abort();
  return 0;
}
