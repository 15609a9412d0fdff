#pragma once
// Builds a variant's chain the way a designer does in the authoring tool: create interfaces
// along the centre line, set the width and the lanes, then let GenerateTrackData assign the
// lane speeds and influence radii.

#include <vector>

#include "game/track/track_chain_file.h"
#include "game/track/track_scene_layout.h"
#include "tools/trackgen/centre_line.h"
#include "tools/trackgen/lane_speeds.h"
#include "tools/trackgen/track_description.h"

namespace kestrova::trackgen {

TrackChainFile BuildVariant(const VariantDescription& variant, const std::vector<Pose>& poses,
                            const TrackDescription& description, const LaneSpeedLimits& limits);
// The variant `reverseOf` names, driven the other way round.
TrackChainFile BuildReversedVariant(const VariantDescription& variant, const TrackChainFile& base,
                                    const LaneSpeedLimits& limits);

// The interface nearest to a distance along the chain from interface 0.
int InterfaceAtDistance(const RaceTrackChain& chain, float metres);
float ChainLength(const RaceTrackChain& chain);

// Brake zones of a test drive: one before every bend that the lane speeds say to slow for.
std::vector<TrackBrakeZoneEntry> PlaceBrakeZones(const std::string& variant, const RaceTrackChain& chain);
// Interface ranges of the scenery the route segments ask for.
std::vector<TrackSceneryRange> SceneryRanges(const std::vector<Pose>& poses, const TrackDescription& description);

}  // namespace kestrova::trackgen
