/*
 * Turns the poses sampled along a centre line into a chain of track interfaces, then derives from
 * it what the scene needs. BuildVariant places the interfaces and their lanes,
 * BuildReversedVariant works from a chain already built, and both end with GenerateTrackData
 * followed by FitLaneSpeeds, because the fit adjusts speeds the first call has assigned. The chain
 * is treated as a closed loop, so the neighbour of interface 0 is the last one. Brake zones are
 * read from the finished lane speeds, while scenery ranges need just the poses and the route.
 */
#include "tools/trackgen/track_builder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "game/track/chain_index.h"

namespace kestrova::trackgen {

namespace {

// After a bulk operation that changes stored values only, the designer touches every
// interface so that its wall nodes and lane positions catch up.
void RefreshDerived(RaceTrackChain& chain) {
  for (int i = 0; i < chain.GetInterfaceCount(); ++i) {
    TrackInterface& ti = *chain.GetInterface(i);
    ti.SetRotation(ti.rotation());
  }
}

void EditLane(TrackInterface& ti, int index, const LaneDescription& lane) {
  ti.RecalculateRaceLineNode(index, lane.t);
  ti.GetRaceLineNode(index)->SetReverse(lane.reverse);
}

void ApplySettings(RaceTrackChain& chain, const VariantDescription& v) {
  chain._autopop_MaxSpeed = v.maxSpeed;
  chain._autopop_MinSpeed = v.minSpeed;
  chain._autopop_CorneringBias = v.corneringBias;
}

// Any text other than DIRECT or REVERSE leaves the mode that WaypointSettings starts with.
WaypointSettings Waypoints(const VariantDescription& v) {
  WaypointSettings w;
  w.preferredNodeIndex = v.preferredNodeIndex;
  if (v.waypoints == "DIRECT") w.mode = WaypointAutoGenerationMode::DIRECT;
  if (v.waypoints == "REVERSE") w.mode = WaypointAutoGenerationMode::REVERSE;
  return w;
}

// Heading in degrees, 0 along +z and 90 along +x: a look of (1, 0, 0) gives atan2(1, 0), a quarter
// turn.
float Yaw(const TrackInterface& ti) { return std::atan2(ti.look().x, ti.look().z) * 57.29578f; }

}  // namespace

TrackChainFile BuildVariant(const VariantDescription& v, const std::vector<Pose>& poses, const TrackDescription& d,
                            const LaneSpeedLimits& limits) {
  TrackChainFile file;
  file.name = v.name;
  file.waypoints = Waypoints(v);
  RaceTrackChain& chain = file.chain;
  ApplySettings(chain, v);

  // The first interface, at the origin, with its lanes set in the lane editor.
  chain.CreateNewInterface();
  TrackInterface& first = *chain.GetInterface(0);
  first.SetWidth(v.width);
  // Counts from 1 because the new interface already has one lane; four described lanes need three
  // more. The nodes must exist before EditLane can reach them by index.
  for (size_t k = 1; k < v.lanes.size(); ++k) first.AddRaceLineNode(nullptr);
  for (size_t k = 0; k < v.lanes.size(); ++k) EditLane(first, static_cast<int>(k), v.lanes[k]);

  // Each new interface is dropped ahead of the last and then moved onto the centre line.
  for (size_t p = 1; p < poses.size(); ++p) {
    const Pose& pose = poses[p];
    // Set before the interface is created, since the spacing decides how far ahead it is dropped.
    chain._interfaceSpacing = pose.spacing;
    chain.CreateNewInterface();
    TrackInterface& ti = *chain.GetInterface(chain.GetInterfaceCount() - 1);
    ti.SetRotation(pose.rotation);
    ti.SetPosition(pose.position);
    // A negative segment means the pose belongs to no route segment, so there is no flag to look
    // up.
    if (pose.segment >= 0 && d.route[static_cast<size_t>(pose.segment)].noLaneChange) ti.SetNoLaneChange(true);
  }
  chain._interfaceSpacing = d.straightSpacing;

  if (v.monoToDouble) {
    chain.MonoToDouble();
    // Just the first value is tested; displaceSecond is taken along with it, so the two must be
    // given as a pair.
    if (v.displaceFirst >= 0.0f) {
      chain.firstNodePosition = v.displaceFirst;
      chain.secondNodePosition = v.displaceSecond;
      chain.DisplaceAllRaceLineNodes();
    }
    for (int i = 0; i < chain.GetInterfaceCount(); ++i) {
      TrackInterface& ti = *chain.GetInterface(i);
      for (const LaneDescription& lane : v.extraLanes) {
        ti.AddRaceLineNode(&ti);
        // The lane just added is the last one, hence count - 1.
        EditLane(ti, ti.raceLineNodeCount() - 1, lane);
      }
    }
    RefreshDerived(chain);
  }
  chain.GenerateTrackData();
  FitLaneSpeeds(chain, limits);
  chain._currentInterface = chain.GetInterfaceCount() - 1;
  return file;
}

TrackChainFile BuildReversedVariant(const VariantDescription& v, const TrackChainFile& base,
                                    const LaneSpeedLimits& limits) {
  TrackChainFile file = base;
  // The copy brings the base's name, waypoints and speed settings with it, so these are replaced
  // before speeds are generated again.
  file.name = v.name;
  file.waypoints = Waypoints(v);
  ApplySettings(file.chain, v);
  RaceTrackChain& chain = file.chain;
  chain.ReverseTrack();
  // ReverseTrack hands each interface its predecessor's rotation, which on a bend is a whole
  // section's turn off the road and pulls the walls in; the designer turns every cross-section
  // about its own up axis instead.
  const Quaternion halfTurn = Quaternion::AngleAxis(180.0f, Vector3::up());
  const int n = chain.GetInterfaceCount();
  // Interface k now stands where n - 1 - k stood in the base: with 100 interfaces, number 0 takes
  // the rotation of number 99. Multiplying the half turn on the right applies it in the
  // interface's own frame, which keeps the bank of the road.
  for (int k = 0; k < n; ++k)
    chain.GetInterface(k)->SetRotation(base.chain.GetInterface(n - 1 - k)->rotation() * halfTurn);
  chain.GenerateTrackData();
  FitLaneSpeeds(chain, limits);
  return file;
}

float ChainLength(const RaceTrackChain& chain) {
  int n = chain.GetInterfaceCount();
  float length = 0.0f;
  // Step 0 measures from the last interface to the first, so the closing gap is part of the
  // length.
  for (int i = 0; i < n; ++i)
    length += Vector3::Distance(chain.GetInterface(WrapIndex(i - 1, n))->position(), chain.GetInterface(i)->position());
  return length;
}

// Gives the first interface at or past the distance: with gaps of 20 m, 25 m gives interface 2. A
// distance beyond the last interface falls in the closing gap and gives 0, as does zero or less.
int InterfaceAtDistance(const RaceTrackChain& chain, float metres) {
  if (metres <= 0.0f) return 0;
  float along = 0.0f;
  for (int i = 1; i < chain.GetInterfaceCount(); ++i) {
    along += Vector3::Distance(chain.GetInterface(i - 1)->position(), chain.GetInterface(i)->position());
    if (along >= metres) return i;
  }
  return 0;
}

std::vector<TrackBrakeZoneEntry> PlaceBrakeZones(const std::string& variant, const RaceTrackChain& chain) {
  std::vector<TrackBrakeZoneEntry> zones;
  int n = chain.GetInterfaceCount();
  // The thresholds scale with the variant's speeds: for 50 to 150 km/h, slow is 75 or less and
  // fast is 110 or more.
  const float range = chain._autopop_MaxSpeed - chain._autopop_MinSpeed;
  const float slow = chain._autopop_MinSpeed + 0.25f * range;
  const float fast = chain._autopop_MinSpeed + 0.6f * range;
  auto speed = [&](int i) { return chain.GetInterface(WrapIndex(i, n))->GetRaceLineNode(0)->speed(); };
  for (int i = 0; i < n; ++i) {
    // A slow stretch begins here and the road before it was fast: brake over the 30 m before.
    if (!(speed(i) <= slow && speed(i - 1) > slow)) continue;
    float before = 0.0f;
    // Looks back over twelve interfaces, since speeds may fall gradually into the bend and the one
    // just before it need not be fast.
    for (int k = 1; k <= 12; ++k) before = std::max(before, speed(i - k));
    if (before < fast) continue;
    int at = i;
    float metres = 0.0f;
    // Steps back until at least 15 m are covered, which puts the middle of the 30 m zone there.
    // With gaps of 8 m that takes two steps, 16 m.
    while (metres < 15.0f) {
      metres += Vector3::Distance(chain.GetInterface(WrapIndex(at - 1, n))->position(),
                                  chain.GetInterface(WrapIndex(at, n))->position());
      at = WrapIndex(at - 1, n);
    }
    const TrackInterface& ti = *chain.GetInterface(at);
    TrackBrakeZoneEntry zone;
    zone.variant = variant;
    zone.interfaceIndex = at;
    zone.position = ti.position() + Vector3::up() * 1.5f;
    zone.yawDegrees = Yaw(ti);
    zone.size = {ti.width() + 2.0f, 4.0f, 30.0f};
    // Ten above the bend's speed but at least 40: a lane speed of 62.4 gives 72.
    zone.targetSpeed = std::round(std::max(40.0f, speed(i) + 10.0f));
    zones.push_back(zone);
  }
  return zones;
}

std::vector<TrackSceneryRange> SceneryRanges(const std::vector<Pose>& poses, const TrackDescription& d) {
  std::vector<TrackSceneryRange> ranges;
  std::map<std::string, size_t> open;  // kind -> its range still growing
  // Pose p stands for the stretch from interface p - 1 to p, so each pose from 1 on needs a valid
  // segment index.
  for (int p = 1; p < static_cast<int>(poses.size()); ++p) {
    std::istringstream kinds(d.route[static_cast<size_t>(poses[static_cast<size_t>(p)].segment)].scenery);
    for (std::string kind; kinds >> kind;) {
      auto it = open.find(kind);
      // A range grows while its kind goes on without a gap. A kind at poses 1, 2, 3 and 7 gives
      // the ranges 0 to 3 and 6 to 7.
      if (it != open.end() && ranges[it->second].lastInterface == p - 1) {
        ranges[it->second].lastInterface = p;
      } else {
        open[kind] = ranges.size();
        ranges.push_back({kind, p - 1, p});
      }
    }
  }
  return ranges;
}

}  // namespace kestrova::trackgen
