/*
 * Runs ParseUsDateTime over a table in which US month-first and ISO texts must give an exact
 * DateTime and malformed or impossible ones std::nullopt.
 */
#include "game/core/us_date_time.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using namespace std::chrono;

TEST(UsDateTime, MonthBeforeDayWithOptionalTime) {
  struct Case {
    const char* text;
    std::optional<DateTime> expected;
  };
  const DateTime march15 = sys_days(2027y / March / 15);
  // 12:30 AM counts its 12 as hour 0, giving midnight plus 30 minutes, and 2:05:09 PM becomes
  // 14:05:09. No month 15 and no February 30 exist.
  for (const Case& k :
       {Case{"3/15/2027", march15}, Case{"3/15/2027 10:00:00 AM", march15 + hours(10)},
        Case{"3/15/2027 12:30 AM", march15 + minutes(30)},
        Case{"3/15/2027 2:05:09 PM", march15 + hours(14) + minutes(5) + seconds(9)},
        Case{"03/15/2027 17:45", march15 + hours(17) + minutes(45)}, Case{"2027-03-15T10:00:00", march15 + hours(10)},
        Case{"2027-03-15", march15}, Case{"15/3/2027", std::nullopt}, Case{"2/30/2027", std::nullopt},
        Case{"3/15", std::nullopt}, Case{"3/15/2027 13:00 PM", std::nullopt}, Case{"3/15/2027 garbage", std::nullopt},
        Case{"", std::nullopt}})
    EXPECT_EQ(ParseUsDateTime(k.text), k.expected) << k.text;
}

}  // namespace
}  // namespace kestrova
