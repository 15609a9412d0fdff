/*
 * Edits the closed chain of interfaces and derives lane speeds from how sharply the road ahead
 * bends. Creating and deleting work at the interface selected by _currentInterface and keep that
 * index in step with the vector. Speed generation walks the chain in order, so an interface can
 * build on the speeds its predecessor has just received. The remaining operations change
 * rotations, widths, lanes or speeds in place, and those that multiply speeds compound when run
 * again.
 */
#include "game/track/race_track_chain.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/track/chain_index.h"
#include "game/track/lane_match.h"
#include "platform/log.h"

namespace kestrova {

// Out-of-range lanes share the end colours: with five colours, index 7 gets the last and -1 the
// first.
Color RaceTrackChain::GetRaceLineNodeColor(int index) const {
  return _raceLineNodeColor[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(_raceLineNodeColor.size()) - 1))];
}

// Needs at least one interface, since an empty chain has no element to refer to.
const TrackInterface& RaceTrackChain::Wrapped(int i) const {
  return _trackInterfaces[static_cast<size_t>(WrapIndex(i, GetInterfaceCount()))];
}

// Works on the stored speeds, so a second call scales the result of the first. With a minimum of
// 50 and a modifier of 10, a speed of 100 becomes 105, then 110.5.
void RaceTrackChain::AdaptToCar(float performanceModifier) {
  for (TrackInterface& ti : _trackInterfaces)
    for (int j = 0; j < ti.raceLineNodeCount(); ++j) {
      RaceLineNode& node = *ti.GetRaceLineNode(j);
      if (node.speed() > _autopop_MinSpeed)
        node.SetSpeed(_autopop_MinSpeed + (node.speed() - _autopop_MinSpeed) * (1.0f + performanceModifier / 100.0f));
    }
}

void RaceTrackChain::CreateNewInterface() {
  int n = GetInterfaceCount();
  if (n == 0) {
    _trackInterfaces.emplace_back(Vector3{0, 0, 0}, Quaternion::identity(), 10.0f, CastMask());
    _currentInterface = 0;
    _trackInterfaces.back().AddRaceLineNode(nullptr);
    return;
  }
  // With nothing selected, a chain that already has interfaces is left as it is.
  int s = _currentInterface;
  if (s < 0 || s >= n) return;
  if (s == n - 1) {
    // A copy, because emplace_back may reallocate the vector and leave a reference to the old last
    // element dangling.
    const TrackInterface last = _trackInterfaces.back();
    _trackInterfaces.emplace_back(last.position() + last.look() * _interfaceSpacing, last.rotation(), last.width(),
                                  CastMask());
    _currentInterface = n;
    for (int k = 0; k < last.raceLineNodeCount(); ++k) _trackInterfaces.back().AddRaceLineNode(&last);
    return;
  }
  // New interfaces go between the selected one and its predecessor in the vector; the closing
  // section from last to first is not split here.
  if (s == 0) return;
  const TrackInterface before = _trackInterfaces[static_cast<size_t>(s - 1)];
  const TrackInterface& at = _trackInterfaces[static_cast<size_t>(s)];
  TrackInterface inserted(before.position() + (at.position() - before.position()) * 0.5f,
                          Quaternion::Slerp(before.rotation(), at.rotation(), 0.5f),
                          (before.width() + at.width()) * 0.5f, CastMask());
  for (int k = 0; k < before.raceLineNodeCount(); ++k) inserted.AddRaceLineNode(&before);
  // The selection index stays at s and so now names the inserted interface. The reference `at`
  // must not be used after this call.
  _trackInterfaces.insert(_trackInterfaces.begin() + s, std::move(inserted));
}

void RaceTrackChain::DeleteInterface() {
  int n = GetInterfaceCount();
  if (n == 0 || _currentInterface < 0 || _currentInterface >= n) return;
  // After erasing in the middle, the unchanged index selects the interface that followed the
  // deleted one. Deleting the last one moves the selection back by one.
  if (_currentInterface < n - 1) {
    _trackInterfaces.erase(_trackInterfaces.begin() + _currentInterface);
  } else if (n == 1) {
    Reset();
  } else {
    _trackInterfaces.pop_back();
    _currentInterface = n - 2;
  }
}

void RaceTrackChain::Reset() {
  _trackInterfaces.clear();
  _currentInterface = 0;
}

void RaceTrackChain::GenerateTrackData() {
  int n = GetInterfaceCount();
  Log::Info("Race Track Manager\n");
  Log::Info("-------------------------\n");
  Log::Info("Generating Track Data ..." + std::to_string(n) + " Interfaces Detected.\n");
  auto speedCurve = [this](float f) { return _autopop_MinSpeed + f * (_autopop_MaxSpeed - _autopop_MinSpeed); };
  for (int i = 0; i < n; ++i) {
    TrackInterface& ti = _trackInterfaces[static_cast<size_t>(i)];
    // A locked interface keeps its radius and speeds, but the next interface still reads those
    // speeds as its predecessor's.
    if (ti.isLocked()) continue;
    const TrackInterface& previous = Wrapped(i - 1);
    if (_autopop_MaximumInfluences) ti.SetRadius(Vector3::Distance(ti.position(), previous.position()));
    for (int j = 0; j < ti.raceLineNodeCount(); ++j) {
      RaceLineNode& node = *ti.GetRaceLineNode(j);
      // Interface 0 starts from the maximum speed, because the last interface has not been
      // recomputed yet in this pass.
      float baseSpeed = i == 0 ? _autopop_MaxSpeed : MatchingLaneSpeed(previous, j, _autopop_MaxSpeed);
      float remaining = std::clamp(baseSpeed * 5.0f, _minTrackPrediction, 100.0f);
      Vector3 origin = node.position();
      int endIndex = WrapIndex(i + 1, n);
      Vector3 chord = (MatchingLanePosition(Wrapped(endIndex), j) - origin).normalized();
      Vector3 current = origin;
      Vector3 segmentStart = origin;
      Vector3 segmentEnd = MatchingLanePosition(Wrapped(endIndex), j);
      // A look-ahead of at most 100 m needs a few laps only on a toy chain; the bound stops
      // a chain whose lane nodes coincide from walking for ever.
      for (int steps = 0; steps < 16 * n; ++steps) {
        float d = Vector3::Distance(current, segmentEnd);
        if (d > remaining) break;
        remaining -= d;
        current = segmentEnd;
        segmentStart = segmentEnd;
        endIndex = WrapIndex(endIndex + 1, n);
        segmentEnd = MatchingLanePosition(Wrapped(endIndex), j);
      }
      // The loop has used up whole sections, so the remainder is laid off along the section it
      // stopped in.
      Vector3 lookAhead = current + (segmentEnd - segmentStart).normalized() * remaining;
      Vector3 toLookAhead = (lookAhead - origin).normalized();
      // atan2 of the cross and dot products keeps its precision for nearly parallel
      // directions, where acos of a dot product near 1 turns float noise into a bend.
      float sine = Vector3::Cross(chord, toLookAhead).magnitude();
      float cosine = Vector3::Dot(chord, toLookAhead);
      float angle = std::clamp(std::atan2(sine, cosine) * 57.29578f * _autopop_CorneringBias, 0.0f, 90.0f);
      // Speed falls linearly with the bend and reaches the minimum at 10 degrees. With limits of
      // 50 and 150, a 5 degree bend gives f = 0.5 and a speed of 100.
      float f = std::clamp(1.0f - angle / 10.0f, 0.0f, 1.0f);
      node.SetSpeed(speedCurve(f));
    }
    // Done before moving on to the next interface, which takes the levelled speed as its base.
    if (_autopop_MatchLaneSpeeds && ti.raceLineNodeCount() > 0) {
      float slowest = ti.GetRaceLineNode(0)->speed();
      for (int j = 1; j < ti.raceLineNodeCount(); ++j) slowest = std::min(slowest, ti.GetRaceLineNode(j)->speed());
      for (int j = 0; j < ti.raceLineNodeCount(); ++j) ti.GetRaceLineNode(j)->SetSpeed(slowest);
    }
  }
}

void RaceTrackChain::ReverseTrack() {
  int n = GetInterfaceCount();
  if (n == 0) return;
  const Quaternion halfTurn = Quaternion::AngleAxis(180.0f, Vector3::up());
  std::vector<Quaternion> before;
  before.reserve(static_cast<size_t>(n));
  // All rotations are saved first, because interface k takes the old rotation of k - 1, which the
  // loop has already overwritten by then. Interface 0 takes that of the last one.
  for (const TrackInterface& ti : _trackInterfaces) before.push_back(ti.rotation());
  for (int k = 0; k < n; ++k)
    _trackInterfaces[static_cast<size_t>(k)].rotation(before[static_cast<size_t>(WrapIndex(k - 1, n))] * halfTurn);
  std::reverse(_trackInterfaces.begin(), _trackInterfaces.end());
}

void RaceTrackChain::SetWidth() {
  for (TrackInterface& ti : _trackInterfaces) ti.width(8.0f);
}

// Lane 0 becomes the oncoming lane at a quarter of the width and lane 1 sits at three quarters.
// The existing lane count is not checked, so each run calls AddRaceLineNode again.
void RaceTrackChain::MonoToDouble() {
  for (TrackInterface& ti : _trackInterfaces) {
    ti.AddRaceLineNode(&ti);
    if (RaceLineNode* lane0 = ti.GetRaceLineNode(0)) {
      lane0->SetReverse(true);
      lane0->SetTValue(0.25f);
    }
    if (RaceLineNode* lane1 = ti.GetRaceLineNode(1)) lane1->SetTValue(0.75f);
  }
}

// The range is inclusive and cut to the existing interfaces; if first exceeds last, nothing
// changes. multiplyFactor starts at 0 and must be set beforehand, or the speeds in the range
// become 0.
void RaceTrackChain::ChangeAllValues() {
  int first = std::max(firstInterfaceToChange, 0);
  int last = std::min(lastInterfaceToChange, GetInterfaceCount() - 1);
  for (int i = first; i <= last; ++i) {
    TrackInterface& ti = _trackInterfaces[static_cast<size_t>(i)];
    for (int j = 0; j < ti.raceLineNodeCount(); ++j) {
      RaceLineNode& node = *ti.GetRaceLineNode(j);
      node.SetSpeed(node.speed() * multiplyFactor);
    }
  }
}

void RaceTrackChain::DisplaceAllRaceLineNodes() {
  // An interface with a single lane only moves that lane.
  for (TrackInterface& ti : _trackInterfaces) {
    if (RaceLineNode* lane0 = ti.GetRaceLineNode(0)) lane0->SetTValue(firstNodePosition);
    if (RaceLineNode* lane1 = ti.GetRaceLineNode(1)) lane1->SetTValue(secondNodePosition);
  }
}

}  // namespace kestrova
