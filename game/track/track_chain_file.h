#pragma once
// A track variant's chain as a JSON file in data/tracks/: the interfaces with their lanes,
// walls, radii and locks, the manager's authoring fields and the waypoint generation settings.
// Loading validates everything and names the file and the interface at fault.

#include <string>
#include <string_view>

#include "game/track/race_track_chain.h"
#include "game/track/waypoints_container.h"

namespace kestrova {

// How the variant's WaypointsContainer is set up.
struct WaypointSettings {
  WaypointAutoGenerationMode mode = WaypointAutoGenerationMode::NONE;
  int preferredNodeIndex = -1;
};

struct TrackChainFile {
  std::string name;  // the variant template's name, e.g. "Circuit_RaceTrackManagerA"
  RaceTrackChain chain;
  WaypointSettings waypoints;
};

struct TrackChainLoadResult {
  bool ok = false;
  std::string error;        // "<file>: interface <i>: <what>" or "<file>: <what>"
  int interfaceIndex = -1;  // the interface at fault, -1 when the fault is elsewhere
  TrackChainFile file;
};

struct TrackChainWriteOptions {
  // Rounds positions and widths to millimetres, rotations to 1e-6, t to 1e-4 and speeds to
  // 1e-2 so that shipped files stay small; a file written from a loaded one is byte-identical.
  bool round = true;
};

// Parses a chain file's text; `fileName` only names the file in errors.
TrackChainLoadResult ParseTrackChain(std::string_view text, std::string_view fileName);
TrackChainLoadResult LoadTrackChainFile(const std::string& path);
std::string SerializeTrackChain(const TrackChainFile& file, TrackChainWriteOptions options = {});
// Writes the file; false (and an error logged) when it cannot be written.
bool SaveTrackChainFile(const TrackChainFile& file, const std::string& path, TrackChainWriteOptions options = {});

}  // namespace kestrova
