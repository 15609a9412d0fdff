#pragma once
// Builds every variant of one description and writes the chains, the scene layout, the check
// pictures and the minimaps under a data folder; prints one summary line per variant.

#include <ostream>
#include <string>

#include "tools/trackgen/lane_speeds.h"
#include "tools/trackgen/track_description.h"

namespace kestrova::trackgen {

// False (with the reason on `out`) when a file could not be written.
bool WriteTrack(const TrackDescription& description, const LaneSpeedLimits& limits, const std::string& dataDir,
                std::ostream& out);

}  // namespace kestrova::trackgen
