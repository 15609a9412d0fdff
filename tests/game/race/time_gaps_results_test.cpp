/*
 * Pins how the time gap between the player and a rival is measured at an interface, and what the
 * results state shows and stores. The gap tests set the race clock by hand and feed passes
 * straight into the sequence manager. The results tests run no race: they select a challenge,
 * write the timer, gap, victory flag or speed that a race would leave behind, and enter RESULTS,
 * which fills the panel and updates the profile. Those inputs have to be in place before that
 * switch.
 */
#include <gtest/gtest.h>

#include "game/core/profile_keys.h"
#include "platform/localization.h"
#include "tests/game/race/race_fixture.h"

namespace kestrova::testing {
namespace {

std::string L(const std::string& key) { return Localization::Instance().Get(key); }

// A drive on a chain of 20 interfaces, with the HUD's gap line.
class TimeGapsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.Select("Q17_Circuit_Race");
    hud = &game.Hud();
    hud->SetChallengeSpecificHUD();
    race = &game.Sequence();
    // The records are sized and blanked by hand; -1 marks an interface that no car has passed yet.
    race->timesAtInterfaces.assign(20, -1);
    race->timeGaps.assign(20, 0);
    race->lastLap.assign(20, -1);
    race->SetCurrent(RaceSequence::DRIVE);
  }
  void PassAt(float time, bool isPlayer, int interfaceId, int lap) {
    race->raceTimer = time;
    race->PassInterface(isPlayer, interfaceId, lap);
  }
  std::string GapText() const { return hud->GapTime->Info->text; }
  Color GapColour() const { return hud->GapTime->BackGround->color; }

  RaceGame game;
  UIDashboardDisplay* hud = nullptr;
  RaceSequenceManager* race = nullptr;
};

// The gap is the player's time minus the rival's, whoever passes first: 12.40 - 13.15 = -0.75 with
// the player ahead, 12.40 - 11.00 = 1.40 with the player behind. Subtracting the first pass from
// the second would give +0.75 in the first half and fail.
TEST_F(TimeGapsTest, TheSecondCarOnALapMeasuresTheGapSignedForThePlayer) {
  PassAt(12.40f, true, 7, 0);
  PassAt(13.15f, false, 7, 0);
  EXPECT_NEAR(race->currentTimeGap, -0.75f, 1e-4f);
  EXPECT_EQ(GapText(), "- 0.75");
  EXPECT_EQ(GapColour(), hud->GapTime->GoodColor);

  PassAt(11.00f, false, 8, 0);
  PassAt(12.40f, true, 8, 0);
  EXPECT_NEAR(race->currentTimeGap, 1.40f, 1e-4f);
  EXPECT_EQ(GapText(), "+ 1.40");
  EXPECT_EQ(GapColour(), hud->GapTime->BadColor);
}

TEST_F(TimeGapsTest, AnotherLapOrAnUnregisteredInterfaceRecordsAfresh) {
  PassAt(10, false, 3, 0);
  PassAt(50, true, 3, 1);  // a lap later: replaces the record
  EXPECT_EQ(race->lastLap[3], 1);
  EXPECT_FLOAT_EQ(race->currentTimeGap, 0);
  // The next pass is again on lap 1, so its fresh record comes from the unregistering and not from
  // a change of lap.
  race->UnregisterInterface(3);
  PassAt(60, true, 3, 1);
  EXPECT_FLOAT_EQ(race->timesAtInterfaces[3], 60);
  EXPECT_FLOAT_EQ(race->currentTimeGap, 0);
  EXPECT_EQ(GapText(), "- 0.00");
}

TEST_F(TimeGapsTest, PassesOutsideTheDriveOrTheChainAreIgnored) {
  // Ids run from 0 to 19 here, so 20 is the first one beyond the chain.
  PassAt(5, true, 20, 0);
  EXPECT_TRUE(game.world().log().Contains("interface 20 is outside of bounds"));
  race->SetCurrent(RaceSequence::RESULTS);
  PassAt(5, true, 2, 0);
  EXPECT_EQ(race->lastLap[2], -1);
}

TEST_F(TimeGapsTest, ClearingResetsRecordsAndDarkensTheGapLine) {
  PassAt(5, true, 2, 0);
  race->ClearTimeGaps();
  EXPECT_FLOAT_EQ(race->timesAtInterfaces[2], -1);
  EXPECT_EQ(GapColour(), (Color{0, 0, 0, 0.31f}));
}

// DisplayResult per challenge type: the title, the objective and what the profile records.
struct ResultCase {
  const char* name;
  const char* challenge;
  float best;  // < 0: never completed
  bool won;
  float time;
  float gap;
  const char* title;
  const char* objective;  // empty: hidden; "target": the challenge's formatted target
  bool recorded;
};

class ResultsTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultsTest, TitleObjectiveAndRecord) {
  const ResultCase& c = GetParam();
  RaceGame game;
  const ChallengeDefinition& challenge = game.Select(c.challenge);
  PlayerData& profile = game.core().profile();
  // The best goes in together with its completion entry, and before RESULTS is entered to compare
  // against it.
  if (c.best >= 0) {
    profile.challengeScores[challenge.name] = c.best;
    profile.challengeCompletion.push_back(challenge.name);
  }
  UIDashboardDisplay& hud = game.Hud();
  RaceSequenceManager& race = game.Sequence();
  race.raceTimer = c.time;
  race.currentTimeGap = c.gap;
  race.playerVictory = c.won;
  hud.displaySpeed = c.time;  // a top speed is taken from the HUD
  race.SetCurrent(RaceSequence::RESULTS);
  ResultsPanel& panel = *hud.resultsPanel;
  EXPECT_EQ(panel.resultTitle->text, L(c.title));
  EXPECT_EQ(race.lastResult.recorded, c.recorded);
  if (*c.objective) {
    EXPECT_TRUE(panel.objectiveText->gameObject().activeSelf());
    EXPECT_EQ(panel.objectiveText->text,
              std::string(c.objective) == "target" ? challenge.FormattedTargetScore() : std::string(c.objective));
  } else {
    EXPECT_FALSE(panel.objectiveText->gameObject().activeSelf());
  }
  const bool stored = profile.challengeScores.count(challenge.name) > 0;
  EXPECT_EQ(stored, c.recorded || c.best >= 0);
}

// A first race win shows the rival's time as its objective: 95.20 - (-2.35) = 97.55 s, or 1:37.55.
// With a best of 100 s stored, the objective is that best, 1:40.00. Recorded does not mean
// improved: the delivery of 70 s against 60 is recorded too, while the lost race and the destroyed
// delivery are not.
INSTANTIATE_TEST_SUITE_P(
    ByType, ResultsTest,
    ::testing::Values(
        ResultCase{"RaceWon", "Q17_Circuit_Race", -1, true, 95.20f, -2.35f, "RacingHUD.Win", "1:37.55", true},
        ResultCase{"RaceLost", "Q17_Circuit_Race", -1, false, 99, 1, "RacingHUD.Lose", "0:00.00", false},
        ResultCase{"RaceNewBest", "Q17_Circuit_Race", 100, true, 95, -1, "RacingHUD.NewHighScore", "1:40.00", true},
        ResultCase{"DeliveryFirstInTime", "Q17_Coast_Delivery", -1, true, 80, 0, "RacingHUD.Early", "target", true},
        ResultCase{"DeliveryDestroyed", "Q17_Coast_Delivery", -1, false, 40, 0, "RacingHUD.CarDestroyed", "", false},
        ResultCase{"DeliveryLate", "Q17_Coast_Delivery", -1, false, 1000, 0, "RacingHUD.Late", "target", true},
        ResultCase{"DeliverySlower", "Q17_Coast_Delivery", 60, true, 70, 0, "RacingHUD.Results.SlowerTime", "1:00.00",
                   true},
        ResultCase{"TopSpeedFirst", "Q17_Circuit_TopSpeed", -1, true, 231.46f, 0, "RacingHUD.Fast", "target", true},
        ResultCase{"TimeAttackSlower", "Q17_Coast_TimeAttack", 100, false, 120, 0, "RacingHUD.Results.SlowerTime",
                   "1:40.00", true}),
    [](const auto& info) { return std::string(info.param.name); });

// However early a won delivery arrives, its title says it came in time, never that it only
// just made it.
TEST(ResultsTexts, ADeliveryFarAheadOfItsTargetIsNotCalledJustInTime) {
  RaceGame game;
  const ChallengeDefinition& challenge = game.Select("Q17_Coast_Delivery");
  UIDashboardDisplay& hud = game.Hud();
  RaceSequenceManager& race = game.Sequence();
  race.raceTimer = challenge.targetScore - 108;
  race.playerVictory = true;
  race.SetCurrent(RaceSequence::RESULTS);
  // This compares with the literal text instead of a key looked up through L, so it depends on
  // English being the current language.
  EXPECT_EQ(hud.resultsPanel->resultTitle->text, "In time!");
}

TEST(ResultsTexts, ATopSpeedReadsWithOneDecimalAndTheObjectiveIsTheTarget) {
  RaceGame game;
  const ChallengeDefinition& challenge = game.Select("Q17_Circuit_TopSpeed");
  UIDashboardDisplay& hud = game.Hud();
  RaceSequenceManager& race = game.Sequence();
  hud.displaySpeed = 231.46f;
  race.playerVictory = true;
  race.SetCurrent(RaceSequence::RESULTS);
  EXPECT_EQ(hud.resultsPanel->scoreText->text, "231.5KMH");
  EXPECT_EQ(hud.resultsPanel->objectiveText->text, challenge.FormattedTargetScore());
  // Only the panel's text is rounded to 231.5; the profile keeps 231.46.
  EXPECT_FLOAT_EQ(game.core().profile().challengeScores[challenge.name], 231.46f);
}

}  // namespace
}  // namespace kestrova::testing
