/*
 * Keeps a status, smoothed corners and last sighting time per target, and reports the status
 * changes each frame causes. Update first applies the sightings, then drops targets unseen for too
 * long, so the times passed to it should not go backwards between calls without a Reset.
 */
#include "platform/ar/target_status_filter.h"

#include <algorithm>

namespace kestrova {

TargetStatusFilter::TargetStatusFilter(int targetCount, TrackerTuning tuning)
    : tuning_(tuning), states_(static_cast<std::size_t>(targetCount)) {}

void TargetStatusFilter::Reset() {
  for (State& s : states_) s = State{};
}

std::vector<StatusChange> TargetStatusFilter::Update(double seconds, const std::vector<TargetObservation>& seen) {
  std::vector<bool> sighted(states_.size(), false);
  std::vector<StatusChange> changes;
  for (const TargetObservation& o : seen) {
    if (o.target < 0 || o.target >= count()) continue;
    sighted[static_cast<std::size_t>(o.target)] = true;
    State& s = states_[static_cast<std::size_t>(o.target)];
    TrackableStatus next = HasPose(s.status) ? TrackableStatus::TRACKED : TrackableStatus::DETECTED;
    if (!HasPose(s.status)) {
      s.corners = o.corners;
    } else {
      float motion = 0;
      for (int i = 0; i < 4; ++i) motion += Vector2::Distance(s.corners[i], o.corners[i]) / 4;
      // With the default tuning, a mean shift of 2 pixels is under 4, so corners move 0.35 of the
      // way, 0.7 pixels; from 4 pixels up they jump to the new spot.
      float w = motion < tuning_.stillPixels ? tuning_.smoothing : 1.0f;
      for (int i = 0; i < 4; ++i) s.corners[i] = s.corners[i] + (o.corners[i] - s.corners[i]) * w;
    }
    s.lastSeen = seconds;
    if (next != s.status) changes.push_back({o.target, s.status, next});
    s.status = next;
  }
  for (std::size_t t = 0; t < states_.size(); ++t) {
    State& s = states_[t];
    if (sighted[t] || !HasPose(s.status) || seconds - s.lastSeen <= tuning_.holdSeconds) continue;
    changes.push_back({static_cast<int>(t), s.status, TrackableStatus::NO_POSE});
    s.status = TrackableStatus::NO_POSE;
  }
  // Losses were appended after sightings, so sorting restores target order.
  std::sort(changes.begin(), changes.end(),
            [](const StatusChange& a, const StatusChange& b) { return a.target < b.target; });
  return changes;
}

}  // namespace kestrova
