// Feeds arbitrary bytes to the inputs reader. A file that reads must write back to the same
// text it would write for what was read, and stay within the input ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/ghost/run_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrova;
  RunInputsReadResult r = ParseRunInputs(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!r.ok) {
    if (r.error.empty() || r.line < 1) std::abort();
    return 0;
  }
  for (const RunInputStep& s : r.inputs.steps)
    if (!(s.throttle >= 0 && s.throttle <= 1.5f && s.steering >= -1 && s.steering <= 1 && s.presses <= kAllPresses))
      std::abort();
  std::string text = WriteRunInputs(r.inputs);
  RunInputsReadResult again = ParseRunInputs(text);
  if (!again.ok || WriteRunInputs(again.inputs) != text || again.inputs.steps != r.inputs.steps) std::abort();
  return 0;
}
