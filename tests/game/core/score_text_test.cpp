/*
 * Pins down the texts shown for times, speeds and challenges, and the number conversions beneath
 * them. The first tests call plain functions with values at the edges of rounding and range. Later
 * ones set up a game, because a challenge definition takes the best score from the player's
 * profile and its words from the shared language setting, not from arguments. The last test covers
 * the two ways a car looks up a paint.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "game/core/challenge_definition.h"
#include "game/core/math_utils.h"
#include "platform/localization.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova {
namespace {

struct TimeCase {
  float seconds;
  const char* text;
};

// Times are cut, not rounded: 59.999 stays 0:59.99 instead of turning into a full minute. Minutes
// keep counting at an hour, so 3600 gives 60:00.00.
TEST(TimeText, FloorsEveryPart) {
  for (TimeCase c : {TimeCase{75.456f, "1:15.45"}, TimeCase{59.999f, "0:59.99"}, TimeCase{0, "0:00.00"},
                     TimeCase{3600, "60:00.00"}, TimeCase{605.07f, "10:05.07"}})
    EXPECT_EQ(TimeText(c.seconds), c.text) << c.seconds;
}

// The hour part appears once the time exceeds 3600, so exactly 3600 has none. In 3725.5, one hour
// leaves 125.5, which is 2 minutes and 5.50 seconds.
TEST(FloatToTimeString, AddsHoursAboveOneHourOnly) {
  for (TimeCase c : {TimeCase{3725.5f, "1:02:05.50"}, TimeCase{3600, "60:00.00"}, TimeCase{0, "0:00.00"},
                     TimeCase{75.456f, "1:15.45"}, TimeCase{3600.5f, "1:00:00.50"}})
    EXPECT_EQ(MathUtils::FloatToTimeString(c.seconds), c.text) << c.seconds;
}

TEST(TimeText, NonFiniteTimesShowNoTime) {
  for (float t : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(TimeText(t), "--:--.--") << t;
    EXPECT_EQ(MathUtils::FloatToTimeString(t), "--:--.--") << t;
  }
  // Far beyond any race, still a text and no overflow.
  EXPECT_FALSE(TimeText(3.0e38f).empty());
  EXPECT_FALSE(MathUtils::FloatToTimeString(-3.0e38f).empty());
}

// Casting a double outside the range of int64 is undefined in C++, so such values need handling
// before the cast. The case 2 to the 63rd matters because INT64_MAX has no exact double and rounds
// up to it, while minus 2 to the 63rd fits exactly.
TEST(FloatToInteger, SaturatesAndMapsNaNToZero) {
  struct Case {
    double value;
    std::int64_t truncated, floored;
  };
  for (Case c : {Case{7550.9, 7550, 7550}, Case{-2.5, -2, -3}, Case{std::numeric_limits<double>::quiet_NaN(), 0, 0},
                 Case{1e300, INT64_MAX, INT64_MAX}, Case{-1e300, INT64_MIN, INT64_MIN},
                 Case{std::numeric_limits<double>::infinity(), INT64_MAX, INT64_MAX},
                 Case{0x1p63, INT64_MAX, INT64_MAX}, Case{-0x1p63, INT64_MIN, INT64_MIN}}) {
    EXPECT_EQ(TruncateToInteger(c.value), c.truncated) << c.value;
    EXPECT_EQ(FloorToInteger(c.value), c.floored) << c.value;
  }
}

// Unlike times, these values are rounded to the nearest step.
TEST(FixedText, RoundsToTheGivenDecimals) {
  EXPECT_EQ(FixedText(212.46f, 1), "212.5");
  EXPECT_EQ(FixedText(180.f, 0), "180");
  EXPECT_EQ(FixedText(179.6f, 0), "180");
}

}  // namespace
}  // namespace kestrova

namespace kestrova::testing {
namespace {

ChallengeDefinition Make(ChallengeType type, float target, const std::string& trackManager = "") {
  ChallengeDefinition c;
  c.name = "T_" + ToString(type);
  c.type = type;
  c.targetScore = target;
  c.trackManager = trackManager;
  return c;
}

TEST(ChallengeTexts, BestAndObjectiveByType) {
  CoreGame game;
  PlayerData& p = game.profile();
  struct Case {
    ChallengeType type;
    float best;
    float target;
    const char* bestText;
    const char* targetText;
  };
  // A top speed shows one decimal for the best and none for the target, so 199.96 reads 200.0 and
  // 179.6 reads 180. A race shows the word for a win even with 95 stored.
  for (Case k : {Case{ChallengeType::TOP_SPEED, 212.46f, 180, "212.5 km/h", "180 km/h"},
                 Case{ChallengeType::TOP_SPEED, 199.96f, 179.6f, "200.0 km/h", "180 km/h"},
                 Case{ChallengeType::TIME_ATTACK, 75.456f, 90, "1:15.45", "1:30.00"},
                 Case{ChallengeType::DELIVERY, 59.999f, 125.5f, "0:59.99", "2:05.50"},
                 Case{ChallengeType::RACE, 95, 0, "Victory", "Victory"},
                 Case{ChallengeType::TEST_DRIVE, 10, 0, "NONE", "NONE"}}) {
    ChallengeDefinition c = Make(k.type, k.target);
    // Must come before the texts are read, since the best score is looked up by challenge name.
    // Make builds the name from the type, so the second TOP_SPEED case overwrites the first.
    p.challengeScores[c.name] = k.best;
    EXPECT_EQ(c.FormattedHighScore(), k.bestText) << ToString(k.type);
    EXPECT_EQ(c.FormattedTargetScore(), k.targetText) << ToString(k.type);
  }
  EXPECT_TRUE(game.world().log().Contains("getting high score for challenge : T_TOP_SPEED"));
  // The log keeps the score as stored, before rounding to 212.5.
  EXPECT_TRUE(game.world().log().Contains("High score : 212.46"));
}

TEST(ChallengeTexts, RaceObjectiveFollowsTheLanguage) {
  CoreGame game;
  ChallengeDefinition race = Make(ChallengeType::RACE, 0);
  Localization::Instance().SetLanguage("fr");
  EXPECT_EQ(race.FormattedTargetScore(), "Victoire");
  Localization::Instance().SetLanguage("nl");
  EXPECT_EQ(race.FormattedTargetScore(), "Overwinning");
  // The language is shared across tests, so it is put back for those that expect English. EXPECT
  // does not end a test, so a failed check above still reaches this line.
  Localization::Instance().SetLanguage("en");
}

TEST(ChallengeTexts, DescriptionKeyByType) {
  EXPECT_EQ(Make(ChallengeType::RACE, 0).DescriptionKey(), "ChallengeDescription.Race");
  EXPECT_EQ(Make(ChallengeType::TIME_ATTACK, 0).DescriptionKey(), "ChallengeDescription.TimeTrial");
  EXPECT_EQ(Make(ChallengeType::TOP_SPEED, 0).DescriptionKey(), "ChallengeDescription.TopSpeed");
  EXPECT_EQ(Make(ChallengeType::DELIVERY, 0).DescriptionKey(), "ChallengeDescription.Delivery");
  EXPECT_EQ(Make(ChallengeType::TEST_DRIVE, 0).DescriptionKey(), "ChallengeDescription.TestDrive");
  // A value that matches no type gives its number as the key.
  EXPECT_EQ(Make(static_cast<ChallengeType>(9), 0).DescriptionKey(), "9");
}

// C and its reverse share variant 2 and differ only in the text. A name without a known marker
// gives -1 and an empty text.
TEST(ChallengeTexts, TrackVariantFromTheTemplateName) {
  struct Case {
    const char* manager;
    int variant;
    const char* text;
  };
  for (Case k : {Case{"Circuit_RaceTrackManagerA", 0, "A"}, Case{"Coast_RaceTrackManagerB", 1, "B"},
                 Case{"Circuit_RaceTrackManagerC", 2, "C"}, Case{"Coast_RaceTrackManagerCRev", 2, "C (rev)"},
                 Case{"Circuit_RaceTrackManagerD", 3, "D"}, Case{"Coast_RaceTrackTestDrive", 4, "Test Drive"},
                 Case{"Coast_RaceTrack", -1, ""}, Case{"", -1, ""}}) {
    ChallengeDefinition c = Make(ChallengeType::RACE, 0, k.manager);
    EXPECT_EQ(c.trackVariant(), k.variant) << k.manager;
    EXPECT_EQ(c.trackVariantString(), k.text) << k.manager;
  }
}

TEST(ChallengeTexts, EveryShippedKeyHasAllThreeLanguages) {
  CoreGame game;
  Localization& loc = Localization::Instance();
  // Two keys are added by hand; the rest come from the records, whose text fields used here hold
  // localization keys, not display text.
  std::vector<std::string> keys = {"WIN", "TrackName.Section"};
  for (const auto& c : game.records().challenges) {
    keys.push_back(c->trackName);
    keys.push_back(c->challengeName);
    keys.push_back(c->DescriptionKey());
  }
  for (const auto& car : game.records().cars) keys.push_back(car->carHistoryText);
  for (const std::string& key : keys)
    for (const char* language : {"en", "fr", "nl"})
      EXPECT_FALSE(loc.GetIn(key, language).empty()) << key << " " << language;
}

}  // namespace
}  // namespace kestrova::testing

namespace kestrova::testing {
namespace {

TEST(CarPaints, ByPositionOnTheCarAndByIdentifierInTheCatalogue) {
  CoreGame game;
  const CarDefinition& car = *game.records().FindCar("Q17");
  ASSERT_NE(car.GetCarPaint(2), nullptr);
  EXPECT_EQ(car.GetCarPaint(2)->unlockID, "Red");
  EXPECT_EQ(car.GetCarPaint(2)->garagePaintMat, "Q17_Red_Garage");
  // The size is one past the last index, so this and -1 test both ends of the range.
  EXPECT_EQ(car.GetCarPaint(static_cast<int>(car.carPaints.size())), nullptr);
  EXPECT_EQ(car.GetCarPaint(-1), nullptr);
  const CarPaint* gold = car.GetCarPaint(std::string("Gold"));
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold->garagePaintMat, "Paint_Gold_Garage");  // the catalogue's, not the car's
  EXPECT_EQ(car.GetCarPaint(std::string("Plaid")), nullptr);
}

}  // namespace
}  // namespace kestrova::testing
