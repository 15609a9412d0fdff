#pragma once
// Turns per-frame sightings into target statuses: a first sighting is DETECTED, a target seen
// again is TRACKED, a target missing for longer than a short hold is lost (NO_POSE). A brief
// gap (a blurred frame, a hand passing) changes nothing. Reported corners are lightly
// smoothed while the target is still, so the shown car does not shiver, and follow at once
// when it moves.

#include <array>
#include <vector>

#include "platform/ar/trackable.h"

namespace kestrova {

struct TargetObservation {
  int target = 0;  // index in the database
  std::array<Vector2, 4> corners{};
  int inliers = 0;
  bool tracked = false;  // found by following the last pose rather than by a full search
};

struct StatusChange {
  int target = 0;
  TrackableStatus previous = TrackableStatus::NO_POSE;
  TrackableStatus status = TrackableStatus::NO_POSE;
};

struct TrackerTuning {
  float holdSeconds = 0.3f;  // how long a target may go unseen before it is lost
  float stillPixels = 4.0f;  // mean corner motion below which the corners are smoothed
  float smoothing = 0.35f;   // weight of a new sighting while still (1 = no smoothing)
};

class TargetStatusFilter {
 public:
  TargetStatusFilter(int targetCount, TrackerTuning tuning = {});
  // The targets seen in the frame at `seconds` (source time); the changes in target order.
  std::vector<StatusChange> Update(double seconds, const std::vector<TargetObservation>& seen);
  TrackableStatus status(int target) const { return states_.at(target).status; }
  const std::array<Vector2, 4>& corners(int target) const { return states_.at(target).corners; }
  int count() const { return static_cast<int>(states_.size()); }
  void Reset();

 private:
  struct State {
    TrackableStatus status = TrackableStatus::NO_POSE;
    std::array<Vector2, 4> corners{};
    double lastSeen = 0;
  };
  TrackerTuning tuning_;
  std::vector<State> states_;
};

}  // namespace kestrova
