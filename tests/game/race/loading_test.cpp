/*
 * Runs the loading scene on top of a race game and checks when it lets the player go on. The
 * fixture selects a challenge, opens the scene and hands out its Loading object; the tests then
 * step the game clock and send touches or keys. The prompt needs both finished loads and five
 * seconds of loading time, and a tap or Enter after it moves the race sequence from LOAD to
 * CHANGETRACK and closes the scene.
 */
#include <gtest/gtest.h>

#include <future>

#include "game/core/profile_keys.h"
#include "game/scenes/loading/loading_scene.h"
#include "game/streaming/loading.h"
#include "platform/localization.h"
#include "tests/game/race/race_fixture.h"

namespace kestrova::testing {
namespace {

class LoadingTest : public ::testing::Test {
 protected:
  // The frame stepped after the load lets the scene come up and set Loading::instance(), which is
  // dereferenced here. The reference is valid until the scene unloads.
  Loading& Open(const std::string& challenge) {
    game.Select(challenge);
    RegisterLoadingScene(game.world().scenes());
    game.world().scenes().LoadScene("Loading", LoadSceneMode::Additive);
    game.world().Step(1);
    return *Loading::instance();
  }
  RaceGame game;
};

TEST_F(LoadingTest, ProgressFollowsTheLoadsButNotAheadOfTheMinimumTimeThenPromptsForATap) {
  // The scene's loader blocks on this promise, so the test decides when the load ends. The future
  // is shared because the loader is a copyable callback, and a plain future can't be copied.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  game.world().scenes().RegisterScene("Held", SceneDefinition{[released]() -> std::shared_ptr<void> {
                                                                released.wait();
                                                                return nullptr;
                                                              },
                                                              [](SceneBuild&) {}});
  Loading& loading = Open("Q17_Circuit_Race");
  loading.expectedOperationsCount = 1;
  loading.LoadScene("Held");
  game.world().StepSeconds(1);
  // One second of the five-second minimum is 20 percent.
  EXPECT_LE(loading.ProgressPercent(), 20);
  EXPECT_FALSE(loading.promptShown());
  // Must come before the wait below, or the load would never finish.
  release.set_value();
  ASSERT_TRUE(game.world().StepUntil([&] { return loading.operations.empty(); }));
  EXPECT_LT(loading.timeInLoading, 5);
  EXPECT_FALSE(loading.promptShown());
  // Steps over what is left of the five seconds plus a small margin: at 1.1 seconds in, that is
  // 4.1 more.
  game.world().StepSeconds(5 - loading.timeInLoading + 0.2f);
  EXPECT_TRUE(loading.promptShown());
  EXPECT_FALSE(loading.progressLabel->gameObject().activeSelf());
  EXPECT_GE(loading.ProgressPercent(), 100);
}

TEST_F(LoadingTest, ATapBeforeThePromptDoesNothingAndTwoTapsCloseOnce) {
  RaceSequenceManager& race = game.Sequence();
  Loading& loading = Open("Q17_Circuit_Race");
  game.world().input().TouchDown(0, {640, 360});
  game.world().Step(3);
  EXPECT_FALSE(loading.closing);
  game.world().input().TouchUp(0);
  game.world().StepSeconds(5.5f);
  ASSERT_TRUE(loading.promptShown());
  game.world().input().Tap({640, 360});
  // The second tap lands one frame after the first, when the closing has already begun.
  game.world().input().At(Time::frameCount() + 1, [](ScriptedInput& in) { in.Tap({600, 300}); });
  game.world().Step(4);
  // One step past LOAD; a second tap that counted would have moved the race on to SPAWN.
  EXPECT_EQ(race.current(), RaceSequence::CHANGETRACK);
  EXPECT_EQ(Loading::instance(), nullptr);
}

// At a desktop the prompt names the keys, and Enter starts.
TEST_F(LoadingTest, AtADesktopEnterStartsAndThePromptSaysSo) {
  RaceSequenceManager& race = game.Sequence();
  Loading& loading = Open("Q17_Circuit_Race");
  game.world().input().PressKey(KeyCode::LeftShift);  // the player is at a keyboard
  game.world().StepSeconds(5.5f);
  ASSERT_TRUE(loading.promptShown());
  EXPECT_EQ(loading.pressToStart->text, "Press Enter or click to start");
  game.world().input().PressKey(KeyCode::Return);
  game.world().Step(4);
  EXPECT_EQ(race.current(), RaceSequence::CHANGETRACK);
}

TEST_F(LoadingTest, BestScoreByChallengeType) {
  struct Case {
    const char* challenge;
    float best;  // < 0: none
    const char* titleKey;
    const char* text;
  };
  // 75.5 seconds read as 1:15.50, and 212.46 km/h is rounded to one decimal, 212.5. Without a
  // score the dashes keep the shape and unit of the challenge type.
  for (const Case& c : {Case{"Q17_Circuit_Race", 75.5f, "Loading.BestTime", "1:15.50"},
                        Case{"Q17_Circuit_Race", -1, "Loading.BestTime", "--:--.--"},
                        Case{"Q17_Circuit_TopSpeed", -1, "Loading.BestSpeed", "--- km/h"},
                        Case{"Q17_Circuit_TopSpeed", 212.46f, "Loading.BestSpeed", "212.5 km/h"}}) {
    PlayerData& profile = game.core().profile();
    profile.challengeScores.clear();
    if (c.best >= 0) profile.challengeScores[c.challenge] = c.best;
    Loading& loading = Open(c.challenge);
    EXPECT_EQ(loading.bestScore->text, c.text) << c.challenge;
    EXPECT_EQ(loading.bestScoreTitle->text, Localization::Instance().Get(c.titleKey));
    // The old scene has to be gone before the next case opens its own, or instance() could still
    // give the previous one.
    game.world().scenes().UnloadSceneAsync("Loading");
    game.world().Step(2);
  }
}

TEST_F(LoadingTest, ATestDriveHidesTheObjective) {
  Loading& loading = Open("Q17_Coast_TestDrive");
  ASSERT_FALSE(loading.toHideInTestDrive.empty());
  EXPECT_FALSE(loading.toHideInTestDrive[0]->activeSelf());
}

}  // namespace
}  // namespace kestrova::testing
