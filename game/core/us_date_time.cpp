/*
 * Parses a US or ISO date with an optional time by moving one position through the text. The small
 * readers advance `pos` past what they accept, ParseUsDateTime picks the form from the first
 * separator, and Make refuses dates that are not in the calendar. Text left over at the end fails
 * the whole parse.
 */
#include "game/core/us_date_time.h"

#include <cctype>
#include <string>

namespace kestrova {

namespace {

// Reads 1 to `maxDigits` digits at `pos`.
bool ReadNumber(std::string_view t, std::size_t& pos, int maxDigits, int& out) {
  std::size_t start = pos;
  long value = 0;
  while (pos < t.size() && pos - start < std::size_t(maxDigits) && std::isdigit(static_cast<unsigned char>(t[pos])))
    value = value * 10 + (t[pos++] - '0');
  if (pos == start) return false;
  out = static_cast<int>(value);
  return true;
}

bool Expect(std::string_view t, std::size_t& pos, char ch) {
  if (pos < t.size() && t[pos] == ch) {
    ++pos;
    return true;
  }
  return false;
}

void SkipSpaces(std::string_view t, std::size_t& pos) {
  while (pos < t.size() && t[pos] == ' ') ++pos;
}

// "h:mm[:ss]" with an optional AM/PM when `twelveHour` is allowed.
bool ReadTime(std::string_view t, std::size_t& pos, bool allowMeridiem, int& h, int& m, int& s) {
  if (!ReadNumber(t, pos, 2, h) || !Expect(t, pos, ':') || !ReadNumber(t, pos, 2, m)) return false;
  s = 0;
  // The seconds are optional, but a second colon must be followed by digits.
  if (Expect(t, pos, ':') && !ReadNumber(t, pos, 2, s)) return false;
  SkipSpaces(t, pos);
  if (allowMeridiem && pos + 2 <= t.size()) {
    std::string mer{t.substr(pos, 2)};
    for (char& ch : mer) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (mer == "AM" || mer == "PM") {
      // Hour 12 starts each half of the day: 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
      if (h < 1 || h > 12) return false;
      h = (h % 12) + (mer == "PM" ? 12 : 0);
      pos += 2;
    }
  }
  return h < 24 && m < 60 && s < 60;
}

std::optional<DateTime> Make(int y, int mo, int d, int h, int mi, int s) {
  using namespace std::chrono;
  year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // Tested before the conversion to days, which would otherwise turn 2/30 into a day in March.
  if (!date.ok()) return std::nullopt;
  return sys_days(date) + hours(h) + minutes(mi) + seconds(s);
}

}  // namespace

std::optional<DateTime> ParseUsDateTime(std::string_view t) {
  std::size_t pos = 0;
  SkipSpaces(t, pos);
  int a = 0, b = 0, c = 0, h = 0, m = 0, s = 0;
  if (!ReadNumber(t, pos, 4, a)) return std::nullopt;
  bool iso = Expect(t, pos, '-');
  if (!iso && !Expect(t, pos, '/')) return std::nullopt;
  if (!ReadNumber(t, pos, 2, b) || !Expect(t, pos, iso ? '-' : '/') || !ReadNumber(t, pos, 4, c)) return std::nullopt;
  // "3/4/2027" reads as a=3, b=4, c=2027, so March 4; "2027-03-04" reads as a=2027, b=3, c=4, the
  // same day.
  int year = iso ? a : c, month = iso ? b : a, day = iso ? c : b;
  // Refuses short years: "3/4/27" is not taken as the year 27.
  if (year < 1000) return std::nullopt;
  bool separator = Expect(t, pos, iso ? 'T' : ' ') || (iso && Expect(t, pos, ' '));
  SkipSpaces(t, pos);
  // Without a time the zeros from above stand, which means midnight. AM and PM are read only in
  // the US form; after an ISO time they remain as leftover text and fail below.
  if (separator && pos < t.size() && !ReadTime(t, pos, !iso, h, m, s)) return std::nullopt;
  SkipSpaces(t, pos);
  if (pos != t.size()) return std::nullopt;
  return Make(year, month, day, h, m, s);
}

}  // namespace kestrova
