#include <gtest/gtest.h>

#include "game/track/race_track_chain.h"
#include "platform/objects.h"
#include "tests/game/track/chain_fixtures.h"
#include "tests/support/expect_near.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

using testing::LaneSpec;
using testing::MakeChain;

using testing::ExpectNear;

RaceTrackChain Square() { return MakeChain(testing::SquareLoop(), 12, {LaneSpec{0.25f}, LaneSpec{0.75f}}); }

TEST(TrackQueries, GetInterfaceByIndexOutsideTheChainIsNone) {
  RaceTrackChain chain = Square();
  EXPECT_NE(chain.GetInterface(39), nullptr);
  EXPECT_EQ(chain.GetInterface(40), nullptr);
  EXPECT_EQ(chain.GetInterface(-1), nullptr);
}

TEST(TrackQueries, PlacesPositionsInTheirSections) {
  RaceTrackChain chain = Square();
  struct Case {
    const char* what;
    Vector3 pos;
    int expected;
  };
  const Case cases[] = {
      {"between the last and the first interface", {5, 0, -0.5f}, 0},
      {"the middle of section 3", {0, 0.2f, 25}, 3},
      {"exactly on interface 3's plane", {2, 0, 30}, 3},
      {"2.5 m above the midpoint", {0, 2.5f, 25}, 3},
      {"3.5 m above the midpoint", {0, 3.5f, 25}, -1},
      {"1.5 m below the midpoint", {0, -1.5f, 25}, -1},
      {"beside the road beyond the left wall", {-6.5f, 0, 25}, -1},
      {"on the top side", {50, 0, 100}, 15},
      {"on the way back", {100, 0, 45}, 26},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chain.GetInterface(c.pos), c.expected) << c.what;
    for (int hint : {0, c.expected, 17, 39})
      EXPECT_EQ(chain.GetInterface(c.pos, hint), c.expected) << c.what << " hint " << hint;
  }
}

TEST(TrackQueries, SectionSpaceFollowsTheSlope) {
  // Climbing 10 m over 100 m: the space of a section is measured square to the slope.
  std::vector<testing::InterfaceSpec> climb;
  for (int i = 0; i <= 10; ++i) climb.push_back({{0, i * 1.0f, i * 10.0f}, 0});
  climb.push_back({{50, 5, 50}, 180});
  RaceTrackChain chain = MakeChain(climb, 10, {LaneSpec{}});
  EXPECT_EQ(chain.GetInterface(Vector3{0, 4.5f + 2.5f, 45}), 5);
  EXPECT_EQ(chain.GetInterface(Vector3{0, 4.5f + 3.5f, 45}), -1);
}

TEST(TrackQueries, EmptyChainAnswersNoInterface) {
  RaceTrackChain chain;
  EXPECT_EQ(chain.GetInterface(0), nullptr);
  EXPECT_EQ(chain.GetInterface(Vector3{0, 0, 0}), -1);
  EXPECT_EQ(chain.GetInterface(Vector3{0, 0, 0}, 7), -1);
  EXPECT_EQ(chain.GetTrackSectionRotation(0), Quaternion::identity());
  EXPECT_EQ(chain.SimpleRoadAhead(0, {1, 2, 3}, 10), Vector3::zero());
  bool merge = true;
  float mergeDistance = -5;
  ExpectNear(chain.GetRoadAheadDirection(0, 0, 0, 0, {1, 2, 3}, 10, merge, 30, mergeDistance, false), {1, 2, 3});
  EXPECT_EQ(chain.GetNextRightRaceLineNode(0, 0, false), -1);
  EXPECT_EQ(chain.GetNextLeftRaceLineNode(3, 0, false), -1);
  EXPECT_EQ(chain.GetClosestRaceLine(0, {0, 0, 0}, false), -1);
}

TEST(TrackQueries, SectionRotationWrapsBothWays) {
  RaceTrackChain chain = Square();
  // Section -1 is the last: from interface 38 to 39, heading -x.
  ExpectNear(chain.GetTrackSectionRotation(-1) * Vector3::forward(), {-1, 0, 0});
  ExpectNear(chain.GetTrackSectionRotation(39) * Vector3::forward(), {-1, 0, 0});
  ExpectNear(chain.GetTrackSectionRotation(5) * Vector3::forward(), {0, 0, 1});
  ExpectNear(chain.GetTrackSectionRotation(-40) * Vector3::forward(), {-1, 0, 0});
  ExpectNear(chain.GetTrackSectionRotation(40) * Vector3::forward(), {-1, 0, 0});
}

TEST(TrackQueries, TrackDataNamesTheWallsFromTheDriversSeat) {
  kestrova::testing::TestWorld world;
  RaceTrackChain chain = Square();
  GameObject* car = GameObject::Create("Car");
  car->transform().SetPosition({2, 0, 25});  // 8 m from the left wall, 4 m from the right
  TrackData td;
  EXPECT_FALSE(chain.GetTrackData(3, car->transform(), td, nullptr));
  EXPECT_FLOAT_EQ(td.LeftWallDistance, 8);
  EXPECT_FLOAT_EQ(td.RightWallDistance, 4);
  ExpectNear(td.LeftWallPlane.normal, {1, 0, 0});
  EXPECT_FLOAT_EQ(Vector3::Dot(td.LeftWallPlane.normal, car->transform().position()) - td.LeftWallPlane.offset, 8);
  ExpectNear(td.Direction, {0, 0, 1});

  car->transform().SetRotation(Quaternion::AngleAxis(180, Vector3::up()));
  EXPECT_TRUE(chain.GetTrackData(3, car->transform(), td, nullptr));
  EXPECT_FLOAT_EQ(td.LeftWallDistance, 4);
  EXPECT_FLOAT_EQ(td.RightWallDistance, 8);
  ExpectNear(td.LeftWallPlane.normal, {-1, 0, 0});
  ExpectNear(td.Direction, {0, 0, -1});

  // A reference frame that faces the authored way decides instead of the car.
  GameObject* frame = GameObject::Create("Frame");
  frame->transform().SetPosition({0, 0, 25});
  EXPECT_FALSE(chain.GetTrackData(3, car->transform(), td, &frame->transform()));
  EXPECT_FLOAT_EQ(td.LeftWallDistance, 8);

  TrackData untouched;
  untouched.LeftWallDistance = 123;
  EXPECT_FALSE(chain.GetTrackData(40, car->transform(), untouched, nullptr));
  EXPECT_EQ(untouched.LeftWallDistance, 123);
}

TEST(TrackQueries, RoadAheadFollowsTheLaneChangeProgress) {
  RaceTrackChain chain = MakeChain(testing::Straight(20, 10), 12, {LaneSpec{0.25f}, LaneSpec{0.75f}});
  struct Case {
    float progress;
    float expectedX;
  };
  // Old lane 0 at x = -3, new lane 1 at x = +3; the point is 15 m ahead of z = 52.
  const Case cases[] = {{0, -3}, {0.5f, 0}, {1, 3}, {2, 3}};
  for (const Case& c : cases) {
    bool merge = true;
    float mergeDistance = -1;
    Vector3 p = chain.GetRoadAheadDirection(6, 1, 0, c.progress, {-3, 0, 52}, 15, merge, 0, mergeDistance, false);
    ExpectNear(p, {c.expectedX, 0, 67});
    EXPECT_FALSE(merge);
    EXPECT_EQ(mergeDistance, -1);  // written only when a merge is found
  }
  // Against the authored direction the point lies behind in z.
  bool merge = false;
  float mergeDistance = 0;
  ExpectNear(chain.GetRoadAheadDirection(5, 0, 0, 0, {-3, 0, 52}, 15, merge, 0, mergeDistance, true), {-3, 0, 37});
}

TEST(TrackQueries, RoadAheadReportsWhereLanesDrop) {
  RaceTrackChain chain = MakeChain(testing::Straight(20, 10), 12, {LaneSpec{0.25f}, LaneSpec{0.75f}});
  // From interface 10 on, one lane only.
  for (int i = 10; i < 20; ++i) chain.GetInterface(i)->DeleteRaceLineNode(1);
  bool merge = false;
  float mergeDistance = -1;
  chain.GetRoadAheadDirection(6, 1, 1, 1, {3, 0, 52}, 10, merge, 50, mergeDistance, false);
  EXPECT_TRUE(merge);
  EXPECT_NEAR(mergeDistance, 38, 1e-3f);  // from z = 52 to the last interface with both lanes
  // The old lane ends at the first target: the point stays on the old lane, which runs from
  // lane 1 of interface 9 into lane 0 of interface 10.
  Vector3 oldLane = Vector3{-6, 0, 10}.normalized();
  Vector3 pos = Vector3{3, 0, 90} + oldLane * 2.0f;
  Vector3 p = chain.GetRoadAheadDirection(10, 0, 1, 0.5f, pos, 3, merge, 0, mergeDistance, false);
  ExpectNear(p, Vector3{3, 0, 90} + oldLane * 5.0f);
}

TEST(TrackQueries, SimpleRoadAhead) {
  RaceTrackChain chain = Square();
  // Shorter than the distance to interface 3: the vector to interface 3 itself.
  ExpectNear(chain.SimpleRoadAhead(3, {0, 0, 22}, 5), {0, 0, 8});
  // Between interfaces 3 and 4: the interpolated point.
  ExpectNear(chain.SimpleRoadAhead(3, {0, 0, 22}, 13), {0, 0, 13});
  // Farther than 20 interfaces of straight lines can give: the 20th interface after.
  ExpectNear(chain.SimpleRoadAhead(0, {0, 0, 0}, 1000), chain.GetInterface(20)->position());
}

TEST(TrackQueries, NeighbourLanesKeepToTheirDirection) {
  RaceTrackChain chain =
      MakeChain(testing::Straight(3, 10), 16,
                {LaneSpec{0.1f, true}, LaneSpec{0.4f}, LaneSpec{0.7f}, LaneSpec{0.9f}, LaneSpec{0.7f}});
  EXPECT_EQ(chain.GetNextRightRaceLineNode(1, 1, false), 2);   // tie between 2 and 4: the lower index
  EXPECT_EQ(chain.GetNextRightRaceLineNode(1, 3, false), -1);  // rightmost forward lane
  EXPECT_EQ(chain.GetNextLeftRaceLineNode(1, 3, false), 4);    // tie: the higher index
  EXPECT_EQ(chain.GetNextLeftRaceLineNode(1, 1, false), -1);   // the oncoming lane is never offered
  EXPECT_EQ(chain.GetNextRightRaceLineNode(1, 0, true), -1);
  EXPECT_EQ(chain.GetNextRightRaceLineNode(1, 7, false), -1);  // no such lane
}

TEST(TrackQueries, ClosestRaceLine) {
  RaceTrackChain twoWay =
      MakeChain(testing::Straight(4, 10), 12, {LaneSpec{0.25f, true}, LaneSpec{0.5f}, LaneSpec{0.75f}});
  EXPECT_EQ(twoWay.GetClosestRaceLine(2, {2.5f, 0, 15}, false), 2);
  EXPECT_EQ(twoWay.GetClosestRaceLine(2, {-0.5f, 0, 15}, false), 1);
  EXPECT_EQ(twoWay.GetClosestRaceLine(2, {2.5f, 0, 15}, true), 0);
  RaceTrackChain forwardOnly = MakeChain(testing::Straight(4, 10), 12, {LaneSpec{0.25f}, LaneSpec{0.75f}});
  EXPECT_EQ(forwardOnly.GetClosestRaceLine(2, {0, 0, 15}, true), -1);
  EXPECT_EQ(forwardOnly.GetClosestRaceLine(2, {0, 0, 15}, false), 0);  // equal distance: lower index
  RaceTrackChain single = MakeChain(testing::Straight(4, 10), 12, {LaneSpec{0.5f, true}});
  EXPECT_EQ(single.GetClosestRaceLine(2, {0, 0, 15}, false), 0);  // one lane: not even measured
}

TEST(TrackQueries, ReversedChainRunsTheOtherWay) {
  RaceTrackChain chain = Square();
  chain.ReverseTrack();
  for (int i = 0; i < chain.GetInterfaceCount(); ++i)
    chain.GetInterface(i)->SetRotation(chain.GetInterface(i)->rotation());
  // The top side is now driven from x = 100 to x = 0.
  EXPECT_EQ(chain.GetInterface(Vector3{55, 0, 100}), 24);
  ExpectNear(chain.GetTrackSectionRotation(24) * Vector3::forward(), {-1, 0, 0});
  // Lanes swap sides with the right axis: on the first side, now driven from z = 100 down to
  // z = 0, lane 1 (t 0.75) lies at x = -3, on the driver's right.
  EXPECT_NEAR(chain.GetInterface(35)->GetRaceLineNode(1)->position().x, -3.0f, 1e-4f);
}

}  // namespace
}  // namespace kestrova
