/*
 * Derives a reset pose from two interfaces and tests whether a car has left the road between them;
 * only the first function moves the car.
 */
#include "game/ai/road_recovery.h"

#include "game/track/lane_match.h"
#include "game/track/race_track_manager.h"
#include "game/track/track_data.h"

namespace kestrova {

void PlaceBetweenInterfaces(Transform& car, const TrackInterface& behind, const TrackInterface& target, int lane) {
  const Vector3 at =
      (MatchingLanePosition(behind, lane) + MatchingLanePosition(target, lane)) * 0.5f + Vector3{0, 0.2f, 0};
  // The height difference stays in, so the car pitches with the slope; the two positions must
  // differ to give a direction.
  car.SetPositionAndRotation(at, Quaternion::LookRotation(target.position() - behind.position(), Vector3::up()));
}

bool OffRoad(const RaceTrackManager& track, int targetIndex, int previousIndex, const Transform& car, float margin) {
  const TrackInterface& target = *track.GetInterface(targetIndex);
  const TrackInterface& previous = *track.GetInterface(previousIndex);
  const Vector3 position = car.position();
  // Interfaces 40 m apart, width 12 and margin 5 give 57 m; being that close to either one leads
  // on to the wall test.
  const float reach = Vector3::Distance(previous.position(), target.position()) + target.width() + margin;
  if (Vector3::Distance(position, target.position()) > reach &&
      Vector3::Distance(position, previous.position()) > reach)
    return true;
  TrackData td;
  track.GetTrackData(targetIndex, car, td, nullptr);
  // Distances turn negative beyond a wall: with margin 5, -4 is still on the road, -6 is off.
  return td.LeftWallDistance < -margin || td.RightWallDistance < -margin;
}

}  // namespace kestrova
