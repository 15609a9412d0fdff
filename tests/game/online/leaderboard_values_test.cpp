/*
 * Checks how a challenge score becomes the whole number posted to a leaderboard and how that
 * number becomes text again, then how a date header is parsed and how alias, date and score text
 * join into one code. The first case goes through the profile of a CoreGame and reads back what
 * its leaderboards recorded; the others call free functions with fixed input.
 */
#include "game/online/leaderboard_values.h"

#include <gtest/gtest.h>

#include "tests/game/core/core_fixture.h"

namespace kestrova {
namespace {

TEST(LeaderboardValues, PostedValueAndItsTextPerChallengeType) {
  testing::CoreGame game;
  const ChallengeDefinition* timed = nullptr;
  const ChallengeDefinition* speed = nullptr;
  for (const auto& c : game.records().challenges) {
    if (!timed && c->type == ChallengeType::TIME_ATTACK) timed = c.get();
    if (!speed && c->type == ChallengeType::TOP_SPEED) speed = c.get();
  }
  ASSERT_TRUE(timed && speed);
  // The time goes in as hundredths of a second, the speed as plain km/h. Both lose their fraction
  // instead of being rounded: about 8345.6 is recorded as 8345, and 287.9 as 287.
  game.profile().ReportScoreToLeaderboard(LeaderboardID(*timed), 83.456f * 100);
  game.profile().ReportScoreToLeaderboard(LeaderboardID(*speed), 287.9f);
  ASSERT_EQ(game.leaderboards().reports.size(), 2u);
  EXPECT_EQ(game.leaderboards().reports[0].id, timed->name + "_BE");
  EXPECT_EQ(game.leaderboards().reports[0].value, 8345);
  EXPECT_EQ(game.leaderboards().reports[1].value, 287);
  EXPECT_EQ(LeaderboardValueText(ChallengeType::TIME_ATTACK, 8345), "1:23.45");
  EXPECT_EQ(LeaderboardValueText(ChallengeType::TOP_SPEED, 287), "287 km/h");
}

TEST(LeaderboardValues, TimeTextsComeFromWholeHundredths) {
  struct Case {
    std::int64_t value;
    const char* text;
  } cases[] = {{0, "0:00.00"}, {5999, "0:59.99"}, {6000, "1:00.00"}, {8345, "1:23.45"}, {123456, "20:34.56"}};
  // Minutes are not limited to one digit: 123456 hundredths are 1234.56 s, which is 20 minutes and
  // 34.56 s.
  for (const Case& c : cases) EXPECT_EQ(LeaderboardValueText(ChallengeType::RACE, c.value), c.text) << c.value;
}

TEST(NetDate, ParsesExactlyTheHeaderPattern) {
  auto d = ParseNetDate("Sat, 07 Mar 2026 09:05:01 GMT");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->year, 2026);
  EXPECT_EQ(d->month, 3);
  EXPECT_EQ(d->day, 7);
  EXPECT_EQ(d->hour, 9);
  EXPECT_EQ(d->second, 1);
  // Besides the empty string, each entry has a single fault, such as a one-digit day, a lower-case
  // weekday, a day that February lacks, hour 24 or a trailing space.
  for (const char* bad :
       {"", "Sat, 7 Mar 2026 09:05:01 GMT", "sat, 07 Mar 2026 09:05:01 GMT", "Sat, 07 March 2026 09:05:01 GMT",
        "Sat, 07 Mar 2026 09:05:01 UTC", "Sat, 30 Feb 2026 09:05:01 GMT", "Sat, 07 Mar 2026 24:05:01 GMT",
        "Sat, 07 Mar 2026 09:05:01 GMT ", "Sat, 07 Mar 20x6 09:05:01 GMT"})
    EXPECT_FALSE(ParseNetDate(bad)) << bad;
}

TEST(ResultCode, AliasMonthSlashDayAndScore) {
  NetDate date;
  date.month = 3;
  date.day = 7;
  // Nothing separates or pads the parts, so day 7 and the score 1:23.45 run together as 71:23.45.
  EXPECT_EQ(GenerateCode("Alex", date, "1:23.45"), "Alex3/71:23.45");
  date.month = 12;
  date.day = 25;
  EXPECT_EQ(GenerateCode("Sam", date, "287 km/h"), "Sam12/25287 km/h");
}

}  // namespace
}  // namespace kestrova
