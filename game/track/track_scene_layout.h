#pragma once
// What a track scene holds beside its chains, as written by the track tool next to them in
// data/tracks/<scene>.json: the variants with their start lines, the road blocks, the brake
// zones of test drives and the scenery ranges.

#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace kestrova {

struct TrackVariantEntry {
  std::string name;     // template name, e.g. "Circuit_RaceTrackManagerCRev"
  std::string chain;    // chain file, relative to data/
  std::string minimap;  // minimap picture, relative to data/
  int startInterface = 0;
  int startLineIndex = 0;  // slot in the start-line list: 0 A (and any other), 1 B, 2 C, 3 D, 4 C reversed
  float length = 0.0f;     // metres around the chain
};

struct TrackRoadBlock {
  Vector3 position;
  float yawDegrees = 0.0f;
  Vector3 size{8.0f, 1.2f, 1.0f};
};

struct TrackBrakeZoneEntry {
  std::string variant;
  int interfaceIndex = 0;
  Vector3 position;
  float yawDegrees = 0.0f;
  Vector3 size{16.0f, 4.0f, 30.0f};
  float targetSpeed = 60.0f;  // km/h
};

struct TrackSceneryRange {
  std::string kind;  // "trees", "stands", "cliff", "tunnel", "sea", "rocks"
  int firstInterface = 0;
  int lastInterface = 0;
};

struct TrackSceneLayout {
  std::string scene;
  std::string roadVariant;  // the variant whose chain the road meshes are made from
  std::vector<TrackVariantEntry> variants;
  std::vector<TrackRoadBlock> roadBlocks;
  std::vector<int> blocksToActivate;
  std::vector<TrackBrakeZoneEntry> brakeZones;
  std::vector<TrackSceneryRange> scenery;
  int interfacesPerPortion = 25;

  const TrackVariantEntry* FindVariant(std::string_view name) const;
};

struct TrackSceneLayoutResult {
  bool ok = false;
  std::string error;
  TrackSceneLayout layout;
};

TrackSceneLayoutResult ParseTrackSceneLayout(std::string_view text, std::string_view fileName);
// Empty when the variant's start interface lies in its chain, else the error naming the file
// and the field.
std::string CheckStartInterface(const TrackVariantEntry& variant, int interfaceCount, std::string_view fileName);
std::string SerializeTrackSceneLayout(const TrackSceneLayout& layout);

}  // namespace kestrova
