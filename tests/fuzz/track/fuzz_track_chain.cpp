// Feeds arbitrary bytes to the chain loader. A chain that loads must write back to a file that
// loads to the same text, and the queries must stay inside the chain it describes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/track/track_chain_file.h"
#include "game/track/track_meshes.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrova;
  static const bool quiet = [] {
    Log::SetConsoleLevel(LogLevel::Error);
    return true;
  }();
  (void)quiet;
  TrackChainLoadResult r = ParseTrackChain(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  if (!r.ok) return 0;
  std::string text = SerializeTrackChain(r.file, {.round = false});
  TrackChainLoadResult again = ParseTrackChain(text, "fuzz");
  if (!again.ok || SerializeTrackChain(again.file, {.round = false}) != text) std::abort();
  RaceTrackChain& chain = again.file.chain;
  if (chain.GetInterfaceCount() > 64) return 0;
  for (int i = -1; i <= chain.GetInterfaceCount(); ++i) {
    Vector3 at = chain.GetInterface(i) ? chain.GetInterface(i)->position() : Vector3{};
    int section = chain.GetInterface(at, i);
    if (section < -1 || section >= chain.GetInterfaceCount()) std::abort();
    chain.SimpleRoadAhead(i, at, 25.0f);
    chain.GetClosestRaceLine(i, at, false);
    chain.GetNextRightRaceLineNode(i, 0, false);
    bool merge = false;
    float mergeDistance = 0.0f;
    chain.GetRoadAheadDirection(i, 1, 0, 0.5f, at, 20.0f, merge, 40.0f, mergeDistance, false);
  }
  chain.GenerateTrackData();
  chain.AdaptToCar(20.0f);
  BuildTrackPieces(chain);
  return 0;
}
