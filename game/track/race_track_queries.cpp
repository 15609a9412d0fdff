// The read-only questions drivers, cameras, spawners and traffic ask of the chain.
#include <algorithm>

#include "game/track/chain_index.h"
#include "game/track/gi_math.h"
#include "game/track/lane_match.h"
#include "game/track/race_track_chain.h"
#include "platform/engine/transform.h"

namespace kestrova {

namespace {

// p lies in front of the plane through c with normal n. The normals are used unscaled:
// only the sign matters, and a normal too short to normalise counts as none.
bool InFront(Vector3 n, Vector3 p, Vector3 c) { return n.sqrMagnitude() > 1e-10f && Vector3::Dot(n, p - c) > 0.0f; }

// Dropping the height makes the end planes of a section stand upright even where an interface is
// pitched.
Vector3 Horizontal(Vector3 v) { return {v.x, 0.0f, v.z}; }

}  // namespace

TrackInterface* RaceTrackChain::GetInterface(int index) {
  if (index < 0 || index > GetInterfaceCount() - 1) return nullptr;
  return &_trackInterfaces[static_cast<size_t>(index)];
}

// Shares the bounds check of the other overload; the cast is harmless because the result is handed
// out as const again.
const TrackInterface* RaceTrackChain::GetInterface(int index) const {
  return const_cast<RaceTrackChain*>(this)->GetInterface(index);
}

// A position must pass the previous interface, not yet pass this one, lie between both walls and
// stay within a height band. A point exactly on an interface's plane belongs to the section that
// ends there, not to the one that starts there. A chain of one interface contains no position,
// since both end tests then use the same plane.
bool RaceTrackChain::IsInSection(int i, Vector3 pos) const {
  if (i < 0 || i >= GetInterfaceCount()) return false;
  const Vector3 up = Vector3::up();
  const TrackInterface& p = Wrapped(i - 1);
  const TrackInterface& c = _trackInterfaces[static_cast<size_t>(i)];
  if (!InFront(Horizontal(p.look()), pos, p.position())) return false;
  if (InFront(Horizontal(c.look()), pos, c.position())) return false;
  // Both wall normals point into the road, so a point on a wall counts as outside. Coinciding wall
  // nodes give no usable normal and reject every position.
  if (!InFront(Vector3::Cross(up, c.leftWallNode() - p.leftWallNode()), pos, p.leftWallNode())) return false;
  if (!InFront(Vector3::Cross(c.rightWallNode() - p.rightWallNode(), up), pos, p.rightWallNode())) return false;
  Vector3 s = c.position() - p.position();
  Vector3 middle = p.position() + s * 0.5f;
  Vector3 side = Vector3::Cross(s, up);
  // The band follows the slope of the section. On a flat section at height 10 it accepts heights
  // from 9 to 13, limits included, which keeps roads above and below apart.
  if (InFront(Vector3::Cross(side, s), pos, middle + up * 3.0f)) return false;
  return !InFront(Vector3::Cross(s, side), pos, middle - up * 1.0f);
}

// Tests from index 0 upwards, so where sections overlap the lowest index wins, unlike in the
// search with a hint.
int RaceTrackChain::GetInterface(Vector3 pos) const {
  for (int i = 0; i < GetInterfaceCount(); ++i)
    if (IsInSection(i, pos)) return i;
  return kNoInterface;
}

int RaceTrackChain::GetInterface(Vector3 pos, int hint) const {
  int n = GetInterfaceCount();
  if (n == 0) return kNoInterface;
  int start = WrapIndex(hint, n);
  if (IsInSection(start, pos)) return start;
  // Half the chain in both directions covers every section. With n = 4, step 2 reaches the same
  // section both ways, and the check on `behind` avoids testing it twice.
  for (int step = 1; step <= n / 2; ++step) {
    int ahead = WrapIndex(start + step, n);
    if (IsInSection(ahead, pos)) return ahead;
    int behind = WrapIndex(start - step, n);
    if (behind != ahead && IsInSection(behind, pos)) return behind;
  }
  return kNoInterface;
}

// Faces from the previous centre to this one, whatever rotation the interface itself has. Since
// the direction is not flattened, slopes are kept. Index -1 means the last section.
Quaternion RaceTrackChain::GetTrackSectionRotation(int targetInterface) const {
  int n = GetInterfaceCount();
  if (n == 0) return Quaternion::identity();
  if (targetInterface < 0) targetInterface += n;
  const TrackInterface& c = Wrapped(targetInterface);
  const TrackInterface& p = Wrapped(targetInterface - 1);
  return Quaternion::LookRotation((c.position() - p.position()).normalized(), Vector3::up());
}

// Returns true when the walls were swapped because the reference frame looks against the chain,
// not to signal success. False means either the normal orientation or a missing interface, so
// callers must check the index themselves to tell these apart.
bool RaceTrackChain::GetTrackData(int interfaceNum, const Transform& car, TrackData& td,
                                  const Transform* referenceFrame) const {
  if (!GetInterface(interfaceNum)) return false;
  const Vector3 up = Vector3::up();
  const TrackInterface& c = _trackInterfaces[static_cast<size_t>(interfaceNum)];
  const TrackInterface& p = Wrapped(interfaceNum - 1);
  Vector3 nL = Vector3::Cross(up, c.leftWallNode() - p.leftWallNode()).normalized();
  Vector3 nR = Vector3::Cross(c.rightWallNode() - p.rightWallNode(), up).normalized();
  Vector3 carPosition = car.position();
  // Distances are signed, positive on the road side. Between parallel walls 8 apart, a car 3 from
  // the left one gets dL = 3 and dR = 5; beyond the left wall dL is negative.
  float dL = Vector3::Dot(carPosition - c.leftWallNode(), nL);
  float dR = Vector3::Dot(carPosition - c.rightWallNode(), nR);
  TrackWallPlane left{nL, Vector3::Dot(nL, c.leftWallNode())};
  TrackWallPlane right{nR, Vector3::Dot(nR, c.rightWallNode())};
  td.Direction = (c.position() - p.position()).normalized();
  const Transform& frame = referenceFrame ? *referenceFrame : car;
  // Tests the foot of the perpendicular on the chain's left wall. If the frame sees it on its
  // right, the sides are exchanged and the direction negated, so left and right in td are those of
  // the frame.
  if (frame.InverseTransformPoint(carPosition - nL * dL).x > 0.0f) {
    td.LeftWallDistance = dR;
    td.LeftWallPlane = right;
    td.RightWallDistance = dL;
    td.RightWallPlane = left;
    td.Direction = -td.Direction;
    return true;
  }
  td.LeftWallDistance = dL;
  td.LeftWallPlane = left;
  td.RightWallDistance = dR;
  td.RightWallPlane = right;
  return false;
}

// Returns a point on the road ahead, not a direction. The walk measures distance along the new
// lane, while laneInterpolator blends from the old lane at 0 to the new one at 1. For a missing
// interface mergeAhead keeps the caller's value.
Vector3 RaceTrackChain::GetRoadAheadDirection(int interfacenum, int rlnindex, int prevrlnindex, float laneInterpolator,
                                              Vector3 pos, float lookaheaddistance, bool& mergeAhead,
                                              float mergeAheadDistance, float& mergeDistanceResult,
                                              bool isReverse) const {
  int n = GetInterfaceCount();
  if (!GetInterface(interfacenum)) return pos;
  const int step = isReverse ? -1 : 1;
  int t = interfacenum;
  // t is the interface being driven towards and b the one behind. In reverse, b is the next higher
  // index, so interfacenum must already be the one ahead in the direction of travel.
  int b = WrapIndex(t - step, n);
  auto lane = [this](int i, int k) { return MatchingLanePosition(_trackInterfaces[static_cast<size_t>(i)], k); };
  Vector3 dN = (lane(t, rlnindex) - lane(b, rlnindex)).normalized();
  Vector3 dO = (lane(t, prevrlnindex) - lane(b, prevrlnindex)).normalized();
  // Projects pos onto both lanes, so the walk starts level with the car even when it is off the
  // line.
  Vector3 qN = lane(b, rlnindex) + dN * Vector3::Dot(pos - lane(b, rlnindex), dN);
  Vector3 qO = lane(b, prevrlnindex) + dO * Vector3::Dot(pos - lane(b, prevrlnindex), dO);
  const int kT = _trackInterfaces[static_cast<size_t>(t)].GetMatchingRaceLineNodeIndex(prevrlnindex);
  const int kB = _trackInterfaces[static_cast<size_t>(b)].GetMatchingRaceLineNodeIndex(prevrlnindex);
  mergeAhead = false;
  float remaining = lookaheaddistance;
  float mergeRemaining = mergeAheadDistance;
  bool found = false;
  Vector3 result = qN;
  // Each step walks one section; a chain of coinciding nodes would never use the distances
  // up, so the walk stops after a generous number of laps.
  const long maxSteps = 64L * n;
  for (long steps = 0; steps < maxSteps; ++steps) {
    float along = Vector3::Distance(qN, lane(t, rlnindex));
    if (!found) {
      // With a look-ahead of 25, 10 left in the first section and 12 in the second, the point lies
      // 3 into the third.
      if (remaining <= along) {
        dN = (lane(t, rlnindex) - lane(b, rlnindex)).normalized();
        dO = (lane(t, prevrlnindex) - lane(b, prevrlnindex)).normalized();
        Vector3 onOld = qO + dO * remaining;
        // When the old lane matches a lower index at t than at b in the starting section, the
        // point stays on the old lane and the blend is ignored.
        result = kT < kB ? onOld : Vector3::Lerp(onOld, qN + dN * remaining, laneInterpolator);
        found = true;
      }
      remaining -= along;
    }
    const TrackInterface& target = _trackInterfaces[static_cast<size_t>(t)];
    const TrackInterface& behind = _trackInterfaces[static_cast<size_t>(b)];
    if (mergeRemaining > 0.0f && !mergeAhead && target.raceLineNodeCount() < behind.raceLineNodeCount()) {
      mergeAhead = true;
      // Distance walked to the start of the section in which the lane count drops, so 0 if that is
      // the starting section. It is written only for the first such section; read it only when
      // mergeAhead is true.
      mergeDistanceResult = mergeAheadDistance - mergeRemaining;
    }
    // Finding the point does not end the walk; it goes on until the merge distance is used up too.
    if (mergeRemaining <= 0.0f && found) return result;
    qN = lane(t, rlnindex);
    qO = lane(t, prevrlnindex);
    b = t;
    t = WrapIndex(t + step, n);
    mergeRemaining -= along;
  }
  return result;
}

// Returns the offset from pos to a point between centres, not a unit vector. Distances are
// measured straight from pos, not along the road. With centres at distances 5 and 15, a look-ahead
// of 10 picks the point halfway between them.
Vector3 RaceTrackChain::SimpleRoadAhead(int interfacenum, Vector3 pos, float lookAhead) const {
  int n = GetInterfaceCount();
  if (!GetInterface(interfacenum)) return Vector3::zero();
  int s = interfacenum;
  for (int pair = 0; pair < 20; ++pair) {
    Vector3 c = _trackInterfaces[static_cast<size_t>(s)].position();
    Vector3 next = Wrapped(s + 1).position();
    float d1 = Vector3::Distance(c, pos);
    float d2 = Vector3::Distance(next, pos);
    if (lookAhead < d1) return c - pos;
    if (lookAhead < d2) return Vector3::Lerp(c, next, Mathf::InverseLerp(d1, d2, lookAhead)) - pos;
    s = WrapIndex(s + 1, n);
  }
  // After 20 sections without a match, aims at the centre reached by then.
  return Wrapped(interfacenum + 20).position() - pos;
}

// Picks the smallest t above that of the given lane among lanes with the asked direction, or -1 if
// there is none. The given lane's own direction is not checked, so this can also find the nearest
// oncoming lane. Right means towards t = 1, even for reverse lanes.
int RaceTrackChain::GetNextRightRaceLineNode(int interfacenum, int rlnindex, bool reverse) const {
  const TrackInterface* ti = GetInterface(interfacenum);
  const RaceLineNode* from = ti ? ti->GetRaceLineNode(rlnindex) : nullptr;
  if (!from) return kNoInterface;
  int best = -1;
  float bestT = 0.0f;
  for (int j = 0; j < ti->raceLineNodeCount(); ++j) {
    const RaceLineNode& node = *ti->GetRaceLineNode(j);
    if (node.reverse() != reverse || node.tValue() <= from->tValue()) continue;
    if (best < 0 || node.tValue() < bestT) {
      best = j;
      bestT = node.tValue();
    }
  }
  return best;
}

int RaceTrackChain::GetNextLeftRaceLineNode(int interfacenum, int rlnindex, bool reverse) const {
  const TrackInterface* ti = GetInterface(interfacenum);
  const RaceLineNode* from = ti ? ti->GetRaceLineNode(rlnindex) : nullptr;
  if (!from) return kNoInterface;
  int best = -1;
  float bestT = 0.0f;
  // Runs downwards, so among lanes with equal t the highest index wins, where the search to the
  // right keeps the lowest.
  for (int j = ti->raceLineNodeCount() - 1; j >= 0; --j) {
    const RaceLineNode& node = *ti->GetRaceLineNode(j);
    if (node.reverse() != reverse || node.tValue() >= from->tValue()) continue;
    if (best < 0 || node.tValue() > bestT) {
      best = j;
      bestT = node.tValue();
    }
  }
  return best;
}

int RaceTrackChain::GetClosestRaceLine(int index, Vector3 position, bool reverse) const {
  const TrackInterface* c = GetInterface(index);
  if (!c) return kNoInterface;
  // With fewer than two lanes there is no choice to make, and `reverse` is not consulted.
  if (c->raceLineNodeCount() < 2) return 0;
  const TrackInterface& p = Wrapped(index - 1);
  int best = -1;
  float bestDistance = 0.0f;
  for (int j = 0; j < c->raceLineNodeCount(); ++j) {
    const RaceLineNode& node = *c->GetRaceLineNode(j);
    if (node.reverse() != reverse) continue;
    // Measures to the endless line through the lane's points at both ends of the section, so only
    // the sideways offset counts, not how far along the car is.
    float d = GI_Math::DistanceToLineSegment(position, MatchingLanePosition(p, j), node.position());
    if (best < 0 || d < bestDistance) {
      best = j;
      bestDistance = d;
    }
  }
  // Still -1 if no lane runs in the asked direction.
  return best;
}

}  // namespace kestrova
