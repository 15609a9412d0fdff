// Feeds arbitrary bytes to the ghost reader. A file that reads must write back to text that
// reads to the same samples, bit for bit; a refused file keeps no samples.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "game/ghost/ghost_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrova;
  GhostReadResult r = ParseGhostText(std::string_view(reinterpret_cast<const char*>(data), size), 4096);
  if (!r.ok) {
    if (!r.track.positions.empty() || r.line < 1 || r.error.empty()) std::abort();
    return 0;
  }
  if (r.track.positions.size() != r.track.rotations.size()) std::abort();
  GhostReadResult again = ParseGhostText(WriteGhostText(r.track.positions, r.track.rotations));
  if (!again.ok || again.track.positions.size() != r.track.positions.size()) std::abort();
  for (std::size_t i = 0; i < r.track.positions.size(); ++i)
    if (std::memcmp(&again.track.positions[i], &r.track.positions[i], sizeof(Vector3)) != 0 ||
        std::memcmp(&again.track.rotations[i], &r.track.rotations[i], sizeof(Quaternion)) != 0)
      std::abort();
  return 0;
}
