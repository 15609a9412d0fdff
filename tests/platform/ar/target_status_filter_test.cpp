#include "platform/ar/target_status_filter.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TargetObservation Seen(int target, float x) {
  TargetObservation o;
  o.target = target;
  o.corners = {Vector2{x, 10}, Vector2{x + 100, 10}, Vector2{x + 100, 80}, Vector2{x, 80}};
  return o;
}

TEST(TargetStatusFilter, StatusesFollowSightingsWithAShortHold) {
  // (time, sightings of target 0) -> the change expected, if any
  struct Step {
    double t;
    bool seen;
    int changes;
    TrackableStatus status;
  };
  const Step steps[] = {
      {0.00, false, 0, TrackableStatus::NO_POSE}, {0.03, true, 1, TrackableStatus::DETECTED},
      {0.07, true, 1, TrackableStatus::TRACKED},  {0.10, true, 0, TrackableStatus::TRACKED},
      {0.20, false, 0, TrackableStatus::TRACKED},  // a blurred frame or two changes nothing
      {0.35, false, 0, TrackableStatus::TRACKED}, {0.40, true, 0, TrackableStatus::TRACKED},
      {0.60, false, 0, TrackableStatus::TRACKED}, {0.71, false, 1, TrackableStatus::NO_POSE},
      {0.80, true, 1, TrackableStatus::DETECTED},
  };
  TargetStatusFilter filter(2);
  TrackableStatus before = TrackableStatus::NO_POSE;
  for (const Step& s : steps) {
    auto changes = filter.Update(s.t, s.seen ? std::vector{Seen(0, 50)} : std::vector<TargetObservation>{});
    ASSERT_EQ(static_cast<int>(changes.size()), s.changes) << "at " << s.t;
    if (s.changes) {
      EXPECT_EQ(changes[0].previous, before);
      EXPECT_EQ(changes[0].status, s.status);
    }
    EXPECT_EQ(filter.status(0), s.status) << "at " << s.t;
    EXPECT_EQ(filter.status(1), TrackableStatus::NO_POSE);
    before = filter.status(0);
  }
}

TEST(TargetStatusFilter, SmoothsAStillTargetAndFollowsAMovingOne) {
  TargetStatusFilter filter(1);
  filter.Update(0, {Seen(0, 100)});
  filter.Update(0.03, {Seen(0, 102)});  // sensor noise: pulled towards the last corners
  EXPECT_GT(filter.corners(0)[0].x, 100.0f);
  EXPECT_LT(filter.corners(0)[0].x, 101.0f);
  filter.Update(0.06, {Seen(0, 160)});  // a real move is followed at once
  EXPECT_FLOAT_EQ(filter.corners(0)[0].x, 160.0f);
  // Sightings of targets the filter does not know are ignored.
  EXPECT_TRUE(filter.Update(0.09, {Seen(0, 160), Seen(5, 0), Seen(-1, 0)}).empty());
}

}  // namespace
}  // namespace kestrova
