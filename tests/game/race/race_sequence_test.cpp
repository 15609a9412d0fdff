/*
 * Checks the race session's state machine, from LOAD through CHANGETRACK, SPAWN, COUNTDOWN and
 * DRIVE to RESULTS and UNLOAD, with its timers, pause, results and analytics. The tests jump to a
 * state with SetCurrent or move on with GoToNext, step the world by known frame times and look at
 * the state reached. The fixture stores a control mode so that countdowns run undisturbed; tests
 * declared without it make a game of their own, and the one about the control choice depends on
 * that mode being unset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/profile_keys.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/scheduling.h"
#include "tests/game/race/race_fixture.h"

namespace kestrova::testing {
namespace {

class RaceSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.Select("Q17_Circuit_Race");
    // A stored control mode: the first-race choice stays out of the way.
    game.core().profile().SetInt(profile_keys::kControlMode, 1);
  }
  RaceGame game;
};

TEST_F(RaceSequenceTest, SettingTheCurrentStateAgainFiresNothingAndLogsNothing) {
  RaceSequenceManager& race = game.Sequence();
  int loads = 0;
  race.onLoadEvent.AddListener([&] { ++loads; });
  // Drops what setting up the game logged, so a line found below comes from the calls in this
  // test.
  game.world().log().Clear();
  // A new manager is already in LOAD, so this is no change.
  race.SetCurrent(RaceSequence::LOAD);
  EXPECT_EQ(loads, 0);
  EXPECT_FALSE(game.world().log().Contains("New state"));
  race.GoToNext();
  EXPECT_TRUE(game.world().log().Contains("New state : CHANGETRACK"));
}

TEST_F(RaceSequenceTest, ANestedStateChangeCompletesBeforeTheOuterListeners) {
  RaceSequenceManager& race = game.Sequence();
  std::vector<std::string> order;
  race.onChangetrackEvent.AddListener([&] {
    order.push_back("changetrack advances");
    // Changes state while the listeners of CHANGETRACK are still being called. The spawn listeners
    // run inside this call, before the second changetrack listener gets its turn.
    race.GoToNext();
  });
  race.onChangetrackEvent.AddListener([&] { order.push_back("changetrack second"); });
  race.onSpawnEvent.AddListener([&] { order.push_back("spawn"); });
  race.GoToNext();
  EXPECT_EQ(order, (std::vector<std::string>{"changetrack advances", "spawn", "changetrack second"}));
  // The outer change must not put its own state back once its remaining listeners have run.
  EXPECT_EQ(race.current(), RaceSequence::SPAWN);
}

TEST_F(RaceSequenceTest, CountdownEndsOnTheFrameItsTimeIsUpAndTheRaceTimerStartsThen) {
  RaceSequenceManager& race = game.Sequence();
  race.SetCurrent(RaceSequence::COUNTDOWN);
  // 19 frames of 0.25 make 4.75 seconds, and the next one reaches 5 exactly. A quarter is exact in
  // binary, so no rounding moves the end to another frame.
  game.world().Step(19, 0.25f);
  EXPECT_EQ(race.current(), RaceSequence::COUNTDOWN);
  game.world().Step(1, 0.25f);
  ASSERT_EQ(race.current(), RaceSequence::DRIVE);
  // The frame that ends the countdown adds nothing to the race time; the following one adds its
  // whole 0.25.
  EXPECT_FLOAT_EQ(race.raceTimer, 0);
  game.world().Step(1, 0.25f);
  EXPECT_FLOAT_EQ(race.raceTimer, 0.25f);
}

TEST(RaceTimerText, MinutesSecondsHundredthsWithHoursPastOneHour) {
  struct Case {
    float seconds;
    const char* text;
  };
  RaceGame game;
  RaceSequenceManager& race = game.Sequence();
  // Exactly 3600 seconds still reads as 60 minutes, and hours appear above that: 3725.5 is 1 hour,
  // 2 minutes and 5.5 seconds.
  for (const Case& c :
       {Case{3600, "60:00.00"}, Case{3725.5f, "1:02:05.50"}, Case{65.5f, "1:05.50"}, Case{0, "0:00.00"}}) {
    race.raceTimer = c.seconds;
    EXPECT_EQ(race.RaceTimerString(), c.text) << c.seconds;
  }
}

TEST_F(RaceSequenceTest, TogglingPauseTwiceRestoresTheGameAndLeavesTheSoundAlone) {
  RaceSequenceManager& race = game.Sequence();
  UIDashboardDisplay& hud = game.Hud();
  race.TogglePause();
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(hud.pausePanel->activeSelf());
  // Unlike PauseGame, which the next test uses, TogglePause does not pause the sound.
  EXPECT_FALSE(AudioListener::pause());
  race.TogglePause();
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(hud.pausePanel->activeSelf());
  EXPECT_FALSE(AudioListener::pause());
}

TEST_F(RaceSequenceTest, PauseStopsEveryClockTaskAndPhysicsStepInCountdownAndDrive) {
  for (RaceSequence state : {RaceSequence::COUNTDOWN, RaceSequence::DRIVE}) {
    SCOPED_TRACE(ToString(state));
    RaceSequenceManager& race = game.Sequence();
    race.SetCurrent(state);
    game.world().Step(3);
    int waited = 0;
    // The counter is a parameter and not a capture, because the lambda object is gone at the end
    // of this statement while the task still runs. A parameter is kept in the coroutine's own
    // frame.
    race.StartTask([](int& done) -> Task {
      co_await WaitForSeconds{0.5f};
      ++done;
    }(waited));
    race.PauseGame();
    EXPECT_TRUE(AudioListener::pause());
    // Read after the pause and compared exactly, so even one frame's progress on any of these
    // clocks would show.
    const float countdown = race.countdownTimer, timer = race.raceTimer, fixed = Time::fixedTime();
    game.world().Step(120);
    EXPECT_EQ(race.countdownTimer, countdown);
    EXPECT_EQ(race.raceTimer, timer);
    EXPECT_EQ(Time::fixedTime(), fixed);
    // The wait runs on game time, so it must neither finish nor lose its remaining time during the
    // pause; after the resume it finishes once.
    EXPECT_EQ(waited, 0);
    race.ResumeGame();
    EXPECT_FALSE(AudioListener::pause());
    game.world().Step(40);
    EXPECT_EQ(waited, 1);
    race.SetCurrent(RaceSequence::LOAD);
  }
}

// Made without the fixture, whose stored control mode would keep the panel away.
TEST(RaceControlsChoice, TheFirstCountdownPausesAfterAFifthOfASecondWithTheControlPanel) {
  RaceGame game;
  game.Select("Q17_Circuit_Race");
  RaceSequenceManager& race = game.Sequence();
  UIDashboardDisplay& hud = game.Hud();
  race.SetCurrent(RaceSequence::COUNTDOWN);
  // 0.1 seconds in, the game still runs; the two frames below make it 0.3, past the fifth of a
  // second.
  game.world().Step(1, 0.1f);
  EXPECT_EQ(Time::timeScale(), 1);
  game.world().Step(2, 0.1f);
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(hud.oneTimeControlPanel->activeSelf());
  EXPECT_TRUE(hud.pausePanel->activeSelf());
}

TEST_F(RaceSequenceTest, ResultsLastTwentySecondsThenTheSessionUnloads) {
  RaceSequenceManager& race = game.Sequence();
  race.SetCurrent(RaceSequence::RESULTS);
  // 199 frames make 19.9 seconds and two more make 20.1. The exact 20 is stepped over because 0.1
  // is not exact in binary and its sum may fall on either side.
  game.world().Step(199, 0.1f);
  EXPECT_EQ(race.current(), RaceSequence::RESULTS);
  game.world().Step(2, 0.1f);
  EXPECT_EQ(race.current(), RaceSequence::UNLOAD);
}

TEST(RaceEnd, ADriveThatCanNoLongerBeWonEndsWithItsResults) {
  struct Case {
    const char* challenge;
    bool opponentArrives;  // else the clock reaches the challenge's maxTime
    const char* title;
  };
  for (const Case& c :
       {Case{"Q17_Circuit_Race", true, "RacingHUD.Lose"}, Case{"Q17_Circuit_Race", false, "RacingHUD.Lose"},
        Case{"Q17_Coast_TimeAttack", false, "RacingHUD.Late"}, Case{"Q17_Coast_Delivery", false, "RacingHUD.Late"}}) {
    // A new game for each case, so no timer or result carries over.
    RaceGame game;
    const ChallengeDefinition& challenge = game.Select(c.challenge);
    RaceSequenceManager& race = game.Sequence();
    race.SetCurrent(RaceSequence::DRIVE);
    game.world().Step(2, 0.1f);
    ASSERT_EQ(race.current(), RaceSequence::DRIVE) << c.challenge;
    // A set opponent time counts as the opponent having finished. In the other cases the clock is
    // put 0.05 seconds before the limit, so the 0.1-second frame below passes it.
    if (c.opponentArrives)
      race.opponentTimer = 200;
    else
      race.raceTimer = challenge.maxTime - 0.05f;
    game.world().Step(1, 0.1f);
    EXPECT_EQ(race.current(), RaceSequence::RESULTS) << c.challenge;
    EXPECT_FALSE(race.playerVictory) << c.challenge;
    // Tells the two ways of losing apart: true when the clock ran out, false when the opponent
    // came first.
    EXPECT_EQ(race.endedAtTimeLimit, !c.opponentArrives) << c.challenge;
    EXPECT_EQ(race.lastResult.titleKey, c.title) << c.challenge;
  }
}

TEST(RaceEnd, ATestDriveIsOverWithoutAWinner) {
  RaceGame game;
  game.Select("Q17_Coast_TestDrive");
  RaceSequenceManager& race = game.Sequence();
  race.SetCurrent(RaceSequence::DRIVE);
  game.world().Step(2, 0.1f);
  // Set by hand, because nothing in these two frames ends a test drive.
  race.SetCurrent(RaceSequence::RESULTS);
  EXPECT_EQ(race.lastResult.titleKey, "RacingHUD.Finished");
  EXPECT_FALSE(race.lastResult.recorded);
}

TEST_F(RaceSequenceTest, LevelEventsNameCarTypeAndSceneAndQuitOnlyBeforeTheResults) {
  AnalyticsCapture capture;
  RaceSequenceManager& race = game.Sequence();
  race.SetCurrent(RaceSequence::COUNTDOWN);
  ASSERT_EQ(capture.Count("level_start"), 1);
  // The name is the car, the challenge type and the scene, joined by slashes. The start event is
  // the latest one captured at this point.
  EXPECT_EQ(std::get<std::string>(capture.events().back().params.at("level_name")), "Q17/RACE/Race_Circuit");
  race.playerVictory = true;
  race.SetCurrent(RaceSequence::RESULTS);
  ASSERT_EQ(capture.Count("level_complete"), 1);
  EXPECT_TRUE(capture.events().back().params.count("qualitySetting"));

  struct Case {
    RaceSequence state;
    int quits;
  };
  // Destroying the manager counts as quitting the level up to and including DRIVE. From RESULTS on
  // the level has already ended, so a quit would count the same run twice.
  for (const Case& c : {Case{RaceSequence::LOAD, 1}, Case{RaceSequence::DRIVE, 1}, Case{RaceSequence::RESULTS, 0},
                        Case{RaceSequence::UNLOAD, 0}}) {
    // A capture for each case, so the count starts at zero.
    AnalyticsCapture quits;
    RaceSequenceManager& next = game.Sequence();
    next.SetCurrent(c.state);
    DestroyImmediate(&next.gameObject());
    EXPECT_EQ(quits.Count("level_quit"), c.quits) << ToString(c.state);
  }
}

TEST(RaceSingleton, ASecondManagerDestroysItself) {
  RaceGame game;
  RaceSequenceManager& first = game.Sequence();
  GameObject* second = GameObject::Create("Second");
  second->AddComponent<RaceSequenceManager>();
  // Gives the second manager a frame to find the first one and remove itself.
  game.world().Step(1);
  EXPECT_EQ(RaceSequenceManager::instance(), &first);
  // The whole object goes, not just the component on it.
  EXPECT_EQ(GameObject::Find("Second"), nullptr);
}

}  // namespace
}  // namespace kestrova::testing
