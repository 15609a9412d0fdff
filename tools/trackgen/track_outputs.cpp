/*
 * Builds the variants of a description in order and writes their chains, pictures and minimaps,
 * then the one scene layout that refers to them. Each chain is serialised and parsed again before
 * use, and the result is kept in a map so that later variants can be made by reversing it. The
 * layout gathers entries and brake zones during that loop, and road blocks after it, so it is
 * written last. A failed write is remembered while the work goes on, whereas a faulty description
 * throws.
 */
#include "tools/trackgen/track_outputs.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>

#include "game/track/track_chain_file.h"
#include "game/track/track_picture.h"
#include "game/track/track_scene_layout.h"
#include "tools/trackgen/centre_line.h"
#include "tools/trackgen/track_builder.h"

namespace kestrova::trackgen {

namespace {

namespace fs = std::filesystem;

// One check at the end covers opening as well, because writing to a stream that failed to open
// leaves it failed. Binary mode keeps line endings the same on every platform.
bool WriteText(const fs::path& path, const std::string& text, std::ostream& out) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  if (!file) out << "cannot write " << path.string() << "\n";
  return static_cast<bool>(file);
}

// Degrees about the up axis, 0 along +z and 90 along +x.
float Yaw(const TrackInterface& ti) { return std::atan2(ti.look().x, ti.look().z) * 57.29578f; }

// Elevation and corners of the road, for the summary: a corner is a run of interfaces whose
// centre line bends tighter than 400 m.
std::string DescribeShape(const RaceTrackChain& chain) {
  const int n = chain.GetInterfaceCount();
  float low = chain.GetInterface(0)->position().y, high = low;
  float tightest = 1e9f, widest = 0.0f;
  int corners = 0;
  // Starts from the state of the last interface, so a corner that runs across the start is counted
  // once, where it is entered near the end of the loop.
  bool inCorner = LaneRadius(chain, n - 1, 0) < 400.0f;
  float cornerRadius = 1e9f;
  for (int i = 0; i < n; ++i) {
    low = std::min(low, chain.GetInterface(i)->position().y);
    high = std::max(high, chain.GetInterface(i)->position().y);
    // Measured on the middle lane: index 1 of three lanes, index 0 of a single one.
    const float r = LaneRadius(chain, i, chain.GetInterface(i)->raceLineNodeCount() / 2);
    if (r < 400.0f) {
      if (!inCorner) ++corners, cornerRadius = 1e9f;
      cornerRadius = std::min(cornerRadius, r);
      inCorner = true;
    } else if (inCorner) {
      // A corner counts by its smallest radius, folded in when the road straightens. Corners that
      // tighten to 30 m and 120 m give a tightest of 30 and a widest of 120.
      tightest = std::min(tightest, cornerRadius);
      widest = std::max(widest, cornerRadius);
      inCorner = false;
    }
  }
  std::ostringstream s;
  s << std::fixed << std::setprecision(1) << "elevation " << low << " to " << high << " m (" << high - low << " m), "
    << corners << " corners, tightest R" << tightest << ", widest R" << widest;
  return s.str();
}

}  // namespace

// The description needs at least one variant, since the first one supplies the road. The result is
// false for failed writes; an unknown reverseOf, a chain that does not load back or a start
// interface outside the chain throws instead, which leaves files already written in place.
bool WriteTrack(const TrackDescription& d, const LaneSpeedLimits& limits, const std::string& dataDir,
                std::ostream& out) {
  const fs::path data(dataDir);
  fs::create_directories(data / "tracks" / "pictures");
  fs::create_directories(data / "ui" / "minimaps");
  // Sampled once, so all variants built from the poses share the same interface positions and the
  // scenery ranges fit them.
  const std::vector<Pose> poses = SampleCentreLine(d);

  TrackSceneLayout layout;
  layout.scene = d.scene;
  layout.roadVariant = d.variants.front().name;
  layout.scenery = SceneryRanges(poses, d);
  std::map<std::string, TrackChainFile> built;
  bool ok = true;
  for (const VariantDescription& v : d.variants) {
    TrackChainFile file;
    if (v.reverseOf.empty()) {
      file = BuildVariant(v, poses, d, limits);
    } else {
      // Holds just the variants finished so far, so a variant can name neither itself nor a later
      // one.
      auto base = built.find(v.reverseOf);
      if (base == built.end()) throw std::runtime_error(v.name + ": reverseOf names no earlier variant");
      file = BuildReversedVariant(v, base->second, limits);
    }
    const std::string chainPath = "tracks/" + v.name + ".json";
    const std::string minimapPath = "ui/minimaps/" + v.name + ".png";
    // Must be set before the chain is serialised, or the written file would lack the path.
    file.chain.minimap = minimapPath;
    // The shipped chain is what a load gives back, so the scene and the pictures use that.
    TrackChainLoadResult reloaded = ParseTrackChain(SerializeTrackChain(file), chainPath);
    if (!reloaded.ok) throw std::runtime_error(reloaded.error);
    file = std::move(reloaded.file);
    // The &= keeps an earlier failure without skipping this write, so one run reports every text
    // file that cannot be written.
    ok &= WriteText(data / chainPath, SerializeTrackChain(file), out);

    const RaceTrackChain& chain = file.chain;
    TrackVariantEntry entry;
    entry.name = v.name;
    entry.chain = chainPath;
    entry.minimap = minimapPath;
    entry.startInterface = v.startInterface;
    // A null result means the index is outside the chain. Checked before the index is used for
    // drawing.
    if (!chain.GetInterface(v.startInterface))
      throw std::runtime_error(v.name + ": start interface " + std::to_string(v.startInterface) +
                               " is not in the chain");
    entry.startLineIndex = v.startLineIndex;
    entry.length = ChainLength(chain);
    layout.variants.push_back(entry);
    if (v.brakeZones) {
      auto zones = PlaceBrakeZones(v.name, chain);
      layout.brakeZones.insert(layout.brakeZones.end(), zones.begin(), zones.end());
    }
    ok &= WritePng((data / "tracks" / "pictures" / (v.name + ".png")).string(),
                   DrawTrackPicture(chain, 1024, entry.startInterface));
    ok &= WritePng((data / minimapPath).string(), DrawMinimap(chain, 256, entry.startInterface));

    int minLanes = 5, maxLanes = 0;
    for (int i = 0; i < chain.GetInterfaceCount(); ++i) {
      minLanes = std::min(minLanes, chain.GetInterface(i)->raceLineNodeCount());
      maxLanes = std::max(maxLanes, chain.GetInterface(i)->raceLineNodeCount());
    }
    LaneSpeedRange speeds = GetLaneSpeedRange(chain);
    out << std::fixed << std::setprecision(1) << v.name << ": length " << entry.length << " m, "
        << chain.GetInterfaceCount() << " interfaces, lanes " << minLanes;
    if (maxLanes != minLanes) out << "-" << maxLanes;
    out << ", lane speed " << speeds.min << "-" << speeds.max << " km/h, start interface " << entry.startInterface;
    if (v.brakeZones) out << ", " << layout.brakeZones.size() << " brake zones";
    out << "\n";
    // Comes last because chain refers into file, which is emptied by the move.
    built.emplace(v.name, std::move(file));
  }

  const RaceTrackChain& road = built.at(layout.roadVariant).chain;
  out << d.scene << ": " << DescribeShape(road) << "\n";
  for (const RoadBlockDescription& b : d.roadBlocks) {
    // Road blocks are placed on the first variant's road, with distances measured from its
    // interface 0.
    const TrackInterface& ti = *road.GetInterface(InterfaceAtDistance(road, b.at));
    // The sign of side picks the wall and its size scales the offset: -1 goes 10 m to the left of
    // the left wall, 0.5 goes 5 m to the right of the right one.
    Vector3 wall = b.side < 0 ? ti.leftWallNode() : ti.rightWallNode();
    // Across a side road that leaves the track here, 10 m out from the wall.
    layout.roadBlocks.push_back({wall + ti.right() * (b.side * 10.0f) + Vector3::up() * 0.6f, Yaw(ti) + 90.0f});
    // The index of the block just added, so every block of the description is listed for
    // activation: three blocks give 0, 1, 2.
    layout.blocksToActivate.push_back(static_cast<int>(layout.roadBlocks.size()) - 1);
  }
  ok &= WriteText(data / "tracks" / (d.scene + ".json"), SerializeTrackSceneLayout(layout), out);
  return ok;
}

}  // namespace kestrova::trackgen
