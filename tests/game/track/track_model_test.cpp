/*
 * Builds chains of interfaces by hand or with MakeChain, changes them through the authoring
 * operations and compares the results with values worked out on paper. An interface derives its
 * walls and lane positions from its position, rotation and width, but some operations change only
 * the stored value, and several tests pin down which ones refresh what. GenerateTrackData then
 * sets speeds from the road ahead, and AdaptToCar scales them. The last tests put a
 * RaceTrackManager, which is itself a chain, on a game object and let a WaypointsContainer beside
 * it generate waypoints from the lanes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/track/race_track_chain.h"
#include "game/track/race_track_manager.h"
#include "game/track/waypoints_container.h"
#include "tests/game/track/chain_fixtures.h"
#include "tests/support/expect_near.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

using testing::LaneSpec;
using testing::MakeChain;

using testing::ExpectNear;

TEST(TrackModel, NewChainStartsAtTheOrigin) {
  RaceTrackChain chain;
  chain.CreateNewInterface();
  ASSERT_EQ(chain.GetInterfaceCount(), 1);
  const TrackInterface& ti = *chain.GetInterface(0);
  EXPECT_EQ(chain.currentInterface(), 0);
  ExpectNear(ti.position(), {0, 0, 0});
  EXPECT_EQ(ti.rotation(), Quaternion::identity());
  EXPECT_EQ(ti.width(), 10);
  ExpectNear(ti.leftWallNode(), {-5, 0, 0});
  ExpectNear(ti.rightWallNode(), {5, 0, 0});
  ASSERT_EQ(ti.raceLineNodeCount(), 1);
  const RaceLineNode& lane = *ti.GetRaceLineNode(0);
  ExpectNear(lane.position(), {0, 0, 0});
  EXPECT_EQ(lane.tValue(), 0.5f);
  EXPECT_EQ(lane.speed(), 100.0f);
  EXPECT_FALSE(lane.reverse());
}

TEST(TrackModel, CreateAppendsAlongTheLookAxisAndInsertsInTheMiddle) {
  RaceTrackChain chain;
  chain.CreateNewInterface();
  // The speed is changed from its default of 100 so that the next interface shows whether it
  // copied this lane or made a new one.
  chain.GetInterface(0)->GetRaceLineNode(0)->SetSpeed(80);
  chain.CreateNewInterface();
  ASSERT_EQ(chain.GetInterfaceCount(), 2);
  EXPECT_EQ(chain.currentInterface(), 1);
  // The new interface lies 10 ahead along the look axis of the last one, which for the identity
  // rotation is +z.
  ExpectNear(chain.GetInterface(1)->position(), {0, 0, 10});
  ASSERT_EQ(chain.GetInterface(1)->raceLineNodeCount(), 1);
  EXPECT_EQ(chain.GetInterface(1)->GetRaceLineNode(0)->speed(), 80);

  chain.GetInterface(1)->SetWidth(14);
  chain.CreateNewInterface();
  chain._currentInterface = 1;  // the middle of three
  // Inserting at 1 places the new interface halfway between 0 and 1: z = 5 between 0 and 10, and
  // width 12 between 10 and 14. The old interface 1 moves up to index 2, and the selection stays
  // on the new one.
  chain.CreateNewInterface();
  ASSERT_EQ(chain.GetInterfaceCount(), 4);
  EXPECT_EQ(chain.currentInterface(), 1);
  ExpectNear(chain.GetInterface(1)->position(), {0, 0, 5});
  EXPECT_FLOAT_EQ(chain.GetInterface(1)->width(), 12);
  ExpectNear(chain.GetInterface(2)->position(), {0, 0, 10});

  chain._currentInterface = 0;  // the first of several: nothing happens
  chain.CreateNewInterface();
  EXPECT_EQ(chain.GetInterfaceCount(), 4);
}

TEST(TrackModel, DeleteInterfaceMovesTheSelectionAsTheToolExpects) {
  RaceTrackChain chain;
  for (int k = 0; k < 3; ++k) chain.CreateNewInterface();
  chain._currentInterface = 0;
  // With the first interface deleted the selection stays at 0, which now means the former second
  // one at z = 10.
  chain.DeleteInterface();
  EXPECT_EQ(chain.GetInterfaceCount(), 2);
  EXPECT_EQ(chain.currentInterface(), 0);
  ExpectNear(chain.GetInterface(0)->position(), {0, 0, 10});
  chain._currentInterface = 1;
  // Deleting the last interface moves the selection back by one, so it never points past the end.
  chain.DeleteInterface();
  EXPECT_EQ(chain.GetInterfaceCount(), 1);
  EXPECT_EQ(chain.currentInterface(), 0);
  chain.DeleteInterface();
  EXPECT_EQ(chain.GetInterfaceCount(), 0);
  EXPECT_EQ(chain.currentInterface(), 0);
  chain.DeleteInterface();  // empty: nothing
  EXPECT_EQ(chain.GetInterfaceCount(), 0);
}

TEST(TrackModel, LanesAddDeleteAndMatch) {
  TrackInterface ti({0, 0, 0}, Quaternion::identity(), 10);
  // Without a template the lane gets the default values.
  ti.AddRaceLineNode(nullptr);
  ti.AddRaceLineNode(nullptr);
  // The matching lookup falls back to the last lane for an index that is too high, while
  // GetRaceLineNode returns null for any index outside the range. Callers have to choose between
  // the two.
  EXPECT_EQ(ti.GetMatchingRaceLineNode(3), ti.GetRaceLineNode(1));
  EXPECT_EQ(ti.GetMatchingRaceLineNodeIndex(3), 1);
  EXPECT_EQ(ti.GetRaceLineNode(2), nullptr);
  EXPECT_EQ(ti.GetRaceLineNode(-1), nullptr);
  // Six more would make eight, but an interface holds at most five lanes; the surplus calls do
  // nothing.
  for (int k = 0; k < 6; ++k) ti.AddRaceLineNode(nullptr);
  EXPECT_EQ(ti.raceLineNodeCount(), 5);
  EXPECT_FALSE(ti.DeleteRaceLineNode(5));
  // The lanes behind a deleted one move down, so index 0 stays valid until a single lane is left.
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(ti.DeleteRaceLineNode(0));
  EXPECT_FALSE(ti.DeleteRaceLineNode(0));  // the only lane stays
  ti.SetTrackDistance(-3);
  EXPECT_EQ(ti.GetTrackDistance(), 0);
  ti.SetTrackDistance(12);
  EXPECT_EQ(ti.GetTrackDistance(), 12);
}

TEST(TrackModel, TemplateLanesAreCopiedByIndexWithTheLastStandingIn) {
  TrackInterface source({0, 0, 0}, Quaternion::identity(), 10);
  source.AddRaceLineNode(nullptr);
  source.GetRaceLineNode(0)->SetTValue(0.2f);
  source.GetRaceLineNode(0)->SetReverse(true);
  source.GetRaceLineNode(0)->SetSpeed(60);
  TrackInterface target({0, 0, 10}, Quaternion::identity(), 10);
  target.AddRaceLineNode(&source);
  // The second lane would copy lane 1 of the source, which has only lane 0, so that one stands in
  // and both lanes come out alike.
  target.AddRaceLineNode(&source);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(target.GetRaceLineNode(k)->tValue(), 0.2f);
    EXPECT_TRUE(target.GetRaceLineNode(k)->reverse());
    EXPECT_EQ(target.GetRaceLineNode(k)->speed(), 60);
  }
  // The fraction is copied, not the position: 0.2 of a width of 10 from the left wall at -5 gives
  // x = -3, at the target's own z of 10.
  ExpectNear(target.GetRaceLineNode(1)->position(), {-3, 0, 10});
}

TEST(TrackModel, WidthAndRotationChangesRefreshWhatTheySay) {
  TrackInterface ti({0, 0, 0}, Quaternion::identity(), 10);
  ti.AddRaceLineNode(nullptr);
  // The fraction 1 puts the lane on the right wall, half the width from the centre.
  ti.RecalculateRaceLineNode(0, 1.0f);
  ExpectNear(ti.GetRaceLineNode(0)->position(), {5, 0, 0});
  ti.SetWidth(20);  // walls follow, the lane waits for the next refresh
  ExpectNear(ti.rightWallNode(), {10, 0, 0});
  ExpectNear(ti.GetRaceLineNode(0)->position(), {5, 0, 0});
  // Turning the interface refreshes walls and lanes together, and this is where the lane picks up
  // the new width. After 90 degrees the right side points along -z, so the lane at fraction 1 lies
  // 10 away, at z = -10.
  ti.SetRotation(Quaternion::AngleAxis(90, Vector3::up()));
  ExpectNear(ti.look(), {1, 0, 0});
  ExpectNear(ti.GetRaceLineNode(0)->position(), {0, 0, -10});
  ti.RecalculateRaceLineNode(3, 0.0f);  // no such lane: nothing
  ExpectNear(ti.GetRaceLineNode(0)->position(), {0, 0, -10});
}

TEST(TrackModel, AdaptToCarScalesSpeedsAboveTheMinimum) {
  struct Case {
    float performance, speed, expected;
  };
  // The default minimum is 50. For a performance of 20 the speed 150 becomes 50 + 100 * 1.2 = 170,
  // and for -20 it becomes 50 + 100 * 0.8 = 130. Speeds of 50 and 40 are not above the minimum and
  // stay.
  const Case cases[] = {{20, 150, 170}, {20, 50, 50}, {20, 40, 40}, {-20, 150, 130}, {0, 120, 120}};
  for (const Case& c : cases) {
    RaceTrackChain chain = MakeChain({{{0, 0, 0}}, {{0, 0, 10}}}, 10, {LaneSpec{0.5f, false, c.speed}});
    chain.AdaptToCar(c.performance);
    EXPECT_FLOAT_EQ(chain.GetInterface(1)->GetRaceLineNode(0)->speed(), c.expected) << c.performance << " " << c.speed;
  }
}

TEST(TrackModel, GenerateTrackDataOnAStraightGivesTheTopSpeed) {
  kestrova::LogCapture log;
  RaceTrackChain chain = MakeChain(testing::Straight(40, 10), 10, {LaneSpec{0.3f}, LaneSpec{0.7f}});
  chain.GenerateTrackData();
  EXPECT_TRUE(log.Contains("Race Track Manager\n"));
  EXPECT_TRUE(log.Contains("-------------------------\n"));
  EXPECT_TRUE(log.Contains("Generating Track Data ...40 Interfaces Detected.\n"));
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_FLOAT_EQ(chain.GetInterface(i)->GetRaceLineNode(j)->speed(), 150) << i;
  // Near the far end the look-ahead turns back towards the start: a hairpin.
  EXPECT_FLOAT_EQ(chain.GetInterface(35)->GetRaceLineNode(0)->speed(), 50);
  // On this line the radius comes out as the distance to the interface before. For interface 0
  // that is interface 39, at the far end of the line: 39 * 10 = 390.
  for (int i = 1; i < 40; ++i) EXPECT_FLOAT_EQ(chain.GetInterface(i)->radius(), 10);
  EXPECT_FLOAT_EQ(chain.GetInterface(0)->radius(), 390);
}

TEST(TrackModel, GenerateTrackDataKeepsTheTopSpeedOnSlantedStraights) {
  // Interfaces along a slanted, climbing line carry float rounding in every position; that
  // noise is no bend.
  for (float yaw : {17.0f, 37.0f, 63.0f, 121.0f}) {
    // The line climbs by 0.05 for each unit forward, so the height carries rounding noise as well
    // as x and z.
    const Vector3 heading = Quaternion::AngleAxis(yaw, Vector3::up()) * Vector3{0, 0.05f, 1};
    std::vector<testing::InterfaceSpec> line;
    for (int i = 0; i < 60; ++i) line.push_back({heading * (12.3f * static_cast<float>(i)), yaw});
    RaceTrackChain chain = MakeChain(line, 11, {LaneSpec{0.3f}, LaneSpec{0.7f}});
    chain._autopop_MaxSpeed = 250;
    chain.GenerateTrackData();
    // The last 20 interfaces are left out, because near the end the look-ahead wraps to the start
    // and meets a real turn.
    for (int i = 1; i < 40; ++i)
      EXPECT_NEAR(chain.GetInterface(i)->GetRaceLineNode(0)->speed(), 250.0f, 0.01f) << yaw << " " << i;
  }
}

TEST(TrackModel, GenerateTrackDataSlowsForABendAndSkipsLockedInterfaces) {
  // Interface 0 looks 100 m ahead, to interface 2, which lies 5 degrees off its chord.
  const float ten = 10.0f * 0.017453292f;
  // Two legs of 50, the first at 0 degrees and the second at 10, put the straight line from
  // interface 0 to this point at 5 degrees, while the interface here is turned by 10.
  Vector3 p2 = Vector3{0, 0, 50} + Vector3{std::sin(ten), 0, std::cos(ten)} * 50.0f;
  RaceTrackChain chain = MakeChain({{{0, 0, 0}}, {{0, 0, 50}}, {p2, 10}, {{60, 0, 20}, 200}}, 10, {LaneSpec{}});
  // The speed of 77 and the radius of 3 are values that generation would not arrive at by itself,
  // so finding them afterwards proves that a locked interface was skipped.
  chain.GetInterface(1)->SetLocked(true);
  chain.GetInterface(1)->GetRaceLineNode(0)->SetSpeed(77);
  chain.GetInterface(1)->SetRadius(3);
  chain.GenerateTrackData();
  // The 5 degrees take away half of the range between the minimum of 50 and the maximum of 150,
  // which leaves 100.
  EXPECT_NEAR(chain.GetInterface(0)->GetRaceLineNode(0)->speed(), 100.0f, 0.1f);
  EXPECT_EQ(chain.GetInterface(1)->GetRaceLineNode(0)->speed(), 77);
  EXPECT_EQ(chain.GetInterface(1)->radius(), 3);
}

TEST(TrackModel, GenerateTrackDataMatchesLaneSpeedsToTheSlowest) {
  // A bend to the right: the inner lane sees the sharper angle.
  std::vector<testing::InterfaceSpec> arc;
  // 36 interfaces at steps of 10 degrees make a full circle of radius 60 around x = 60, so the
  // bend is the same everywhere and also across the wrap.
  for (int k = 0; k < 36; ++k) {
    float a = k * 10.0f * 0.017453292f;
    arc.push_back({{60.0f * (1 - std::cos(a)), 0, 60.0f * std::sin(a)}, k * 10.0f});
  }
  RaceTrackChain matched = MakeChain(arc, 12, {LaneSpec{0.2f}, LaneSpec{0.8f}});
  matched._autopop_CorneringBias = 0.05f;
  // Copied after the bias is set and before anything is generated, so the two chains differ only
  // in whether lane speeds are matched.
  RaceTrackChain unmatched = matched;
  unmatched._autopop_MatchLaneSpeeds = false;
  matched.GenerateTrackData();
  unmatched.GenerateTrackData();
  // Interface 0 starts both passes from the top speed, so their raw lane speeds agree.
  const TrackInterface& m = *matched.GetInterface(0);
  const TrackInterface& u = *unmatched.GetInterface(0);
  // Lane 0 at 0.2 is on the left, the outside of this right-hand bend, and so it may go faster
  // than lane 1.
  EXPECT_GT(u.GetRaceLineNode(0)->speed(), u.GetRaceLineNode(1)->speed());
  EXPECT_EQ(m.GetRaceLineNode(0)->speed(), m.GetRaceLineNode(1)->speed());
  // Matching lowers the faster lane to the slower one; it neither averages nor raises.
  EXPECT_EQ(m.GetRaceLineNode(0)->speed(), std::min(u.GetRaceLineNode(0)->speed(), u.GetRaceLineNode(1)->speed()));
}

// The order of the interfaces is reversed, and each then takes the rotation of the one that stood
// before it in the old order, turned by half a circle. The old interface 2 comes first with the
// rotation of 1, the old 1 takes that of 0, and the old 0 wraps round to that of 2.
TEST(TrackModel, ReverseTrackTurnsThePreviousRotation) {
  const Quaternion r0 = Quaternion::AngleAxis(10, Vector3::up());
  const Quaternion r1 = Quaternion::AngleAxis(20, Vector3::up());
  const Quaternion r2 = Quaternion::AngleAxis(30, Vector3::up());
  RaceTrackChain chain = MakeChain({{{0, 0, 0}, 10}, {{0, 0, 10}, 20}, {{0, 0, 20}, 30}}, 10, {LaneSpec{}});
  const Quaternion y = Quaternion::AngleAxis(180, Vector3::up());
  chain.ReverseTrack();
  ExpectNear(chain.GetInterface(0)->position(), {0, 0, 20});
  ExpectNear(chain.GetInterface(2)->position(), {0, 0, 0});
  EXPECT_EQ(chain.GetInterface(0)->rotation(), r1 * y);
  EXPECT_EQ(chain.GetInterface(1)->rotation(), r0 * y);
  EXPECT_EQ(chain.GetInterface(2)->rotation(), r2 * y);
  // Nothing derived is refreshed until the interface is next rotated.
  ExpectNear(chain.GetInterface(0)->look(), r2 * Vector3::forward());
}

TEST(TrackModel, BulkAuthoringOperations) {
  RaceTrackChain chain = MakeChain(testing::Straight(4, 10), 12, {LaneSpec{0.5f, false, 90}});
  // MonoToDouble turns the single lane into two: lane 0 runs against the track at 0.25, and lane 1
  // runs with it at 0.75.
  chain.MonoToDouble();
  for (int i = 0; i < 4; ++i) {
    const TrackInterface& ti = *chain.GetInterface(i);
    ASSERT_EQ(ti.raceLineNodeCount(), 2);
    EXPECT_TRUE(ti.GetRaceLineNode(0)->reverse());
    EXPECT_EQ(ti.GetRaceLineNode(0)->tValue(), 0.25f);
    EXPECT_FALSE(ti.GetRaceLineNode(1)->reverse());
    EXPECT_EQ(ti.GetRaceLineNode(1)->tValue(), 0.75f);
    EXPECT_EQ(ti.GetRaceLineNode(1)->speed(), 90);
  }
  chain.firstInterfaceToChange = 1;
  chain.lastInterfaceToChange = 9;  // past the end: stops at the last interface
  chain.multiplyFactor = 0.5f;
  // The range includes both ends. Interface 0 lies before it and keeps 90, while interface 3 is
  // inside and drops to 90 * 0.5 = 45.
  chain.ChangeAllValues();
  EXPECT_EQ(chain.GetInterface(0)->GetRaceLineNode(1)->speed(), 90);
  EXPECT_EQ(chain.GetInterface(3)->GetRaceLineNode(0)->speed(), 45);
  chain.firstNodePosition = 0.1f;
  chain.secondNodePosition = 0.9f;
  chain.DisplaceAllRaceLineNodes();
  EXPECT_EQ(chain.GetInterface(2)->GetRaceLineNode(0)->tValue(), 0.1f);
  EXPECT_EQ(chain.GetInterface(2)->GetRaceLineNode(1)->tValue(), 0.9f);
  // No width was set on the chain here, so 8 is its default. The right wall stays at 6, half of
  // the width of 12 that the chain was made with.
  chain.SetWidth();
  EXPECT_EQ(chain.GetInterface(2)->width(), 8);
  ExpectNear(chain.GetInterface(2)->rightWallNode(), {6, 0, 20});  // stored value only
}

TEST(TrackModel, LaneColoursAndLookAheadSettings) {
  RaceTrackChain chain;
  EXPECT_EQ(chain.GetRaceLineNodeColor(0), Color::blue());
  EXPECT_EQ(chain.GetRaceLineNodeColor(1), Color::red());
  EXPECT_EQ(chain.GetRaceLineNodeColor(4), (Color{1, 0, 1, 1}));
  EXPECT_EQ(chain.minTrackPrediction(), 4);
  EXPECT_EQ(chain.maxTrackPrediction(), 30);
  EXPECT_FLOAT_EQ(chain.predictionSpeedRatio(), 0.2f);
  EXPECT_EQ(chain.visualFlags(), 255);
}

TEST(TrackManager, InstanceFindsTheManagerAndForgetsADestroyedOne) {
  kestrova::testing::TestWorld world;
  // With no manager in the world the lookup gives null and not a stale or newly made object.
  EXPECT_EQ(RaceTrackManager::instance(), nullptr);
  GameObject* first = GameObject::Create("Circuit_RaceTrackManagerA");
  auto* a = first->AddComponent<RaceTrackManager>();
  EXPECT_EQ(RaceTrackManager::instance(), a);
  DestroyImmediate(first);
  GameObject* second = GameObject::Create("Circuit_RaceTrackManagerB");
  auto* b = second->AddComponent<RaceTrackManager>();
  // The first manager has been looked up and then destroyed, so a remembered pointer to it must
  // not be handed out again.
  EXPECT_EQ(RaceTrackManager::instance(), b);
}

TEST(TrackWaypoints, DirectAndReverseListsFollowTheirLanes) {
  kestrova::testing::TestWorld world;
  GameObject* go = GameObject::Create("Coast_RaceTrackManagerA");
  auto* manager = go->AddComponent<RaceTrackManager>();
  // Only the chain part of the manager is assigned. The component keeps its identity and its place
  // on the game object while it takes over the interfaces.
  static_cast<RaceTrackChain&>(*manager) =
      MakeChain(testing::Straight(5, 10), 10, {LaneSpec{0.25f, true}, LaneSpec{0.75f, false}});
  auto* container = go->AddComponent<WaypointsContainer>();
  container->mode = WaypointAutoGenerationMode::DIRECT;
  container->Awake();  // as at creation, now that the manager beside it is filled
  EXPECT_EQ(container->rtm.get(), manager);
  // Although set to DIRECT, the mode reads REVERSE after Awake, which has filled both lists. Code
  // that runs later can't use it to tell what was asked for.
  EXPECT_EQ(container->mode, WaypointAutoGenerationMode::REVERSE);
  ASSERT_EQ(container->waypoints.size(), 5u);
  ASSERT_EQ(container->waypointsRev.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    // Lane 1 is the one that isn't reversed, so the direct list takes its positions from there, in
    // the order of the interfaces.
    ExpectNear(container->waypoints[i]->transform().position(),
               manager->GetInterface(i)->GetRaceLineNode(1)->position());
    EXPECT_EQ(container->waypoints[i]->name, "Waypoint " + std::to_string(i));
  }
  // The reverse list begins at the far end, but each waypoint keeps the number of its interface in
  // its name.
  EXPECT_EQ(container->waypointsRev.front()->name, "Waypoint 4");
  ExpectNear(container->waypointsRev.front()->transform().position(),
             manager->GetInterface(4)->GetRaceLineNode(0)->position());
  // Waypoints face the way their lane is driven, so the two lists look in opposite directions on
  // the same straight.
  ExpectNear(container->waypoints[0]->transform().forward(), {0, 0, 1});
  ExpectNear(container->waypointsRev[0]->transform().forward(), {0, 0, -1});
  EXPECT_NE(go->transform().Find("Waypoints Parent"), nullptr);
  EXPECT_NE(go->transform().Find("WaypointsRev Parent"), nullptr);
}

TEST(TrackWaypoints, PreferredLaneWinsWhereItSuitsAndNoneMeansNoGeneration) {
  kestrova::testing::TestWorld world;
  GameObject* go = GameObject::Create("Track");
  auto* manager = go->AddComponent<RaceTrackManager>();
  static_cast<RaceTrackChain&>(*manager) = MakeChain(testing::Straight(3, 10), 10, {LaneSpec{0.2f}, LaneSpec{0.8f}});
  auto* container = go->AddComponent<WaypointsContainer>();
  // The mode has not been set, so Awake generates nothing and the list stays empty.
  container->Awake();
  EXPECT_TRUE(container->waypoints.empty());
  container->mode = WaypointAutoGenerationMode::DIRECT;
  container->preferredNodeIndex = 2;
  GameObject* parent = GameObject::Create("Parent");
  // Called directly, the generator fills the list it is given and takes the parent as an argument.
  // Both lanes run forward, so both suit, and the preferred index of 2 decides for the second
  // lane, at index 1.
  container->AutoGenerateWaypoints(container->waypoints, parent->transform());
  ASSERT_EQ(container->waypoints.size(), 3u);
  ExpectNear(container->waypoints[1]->transform().position(), manager->GetInterface(1)->GetRaceLineNode(1)->position());
}

}  // namespace
}  // namespace kestrova
