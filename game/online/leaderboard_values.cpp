/*
 * Builds leaderboard ids, value texts and share codes, and takes the date for them from a web
 * answer. GetNetTime blocks on one request, picks out its "date" header and hands it to
 * ParseNetDate, which checks the fixed-width text position by position with the helpers below and
 * gives either a complete date or nothing. No state is kept between calls.
 */
#include "game/online/leaderboard_values.h"

#include <array>

#include "platform/log.h"
#include "platform/settings.h"
#include "platform/web.h"

namespace kestrova {

namespace {
constexpr std::array<const char*, 7> kDays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Accepts digits only, so a sign or a space fails. After a failure `out` may hold a partial
// number, so callers must test the result first.
bool Digits(const std::string& s, std::size_t at, std::size_t count, int& out) {
  if (at + count > s.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

int IndexOf(const auto& names, const std::string& s, std::size_t at) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (s.compare(at, 3, names[i]) == 0) return static_cast<int>(i);
  return -1;
}

bool Literal(const std::string& s, std::size_t at, const char* text) {
  return s.compare(at, std::char_traits<char>::length(text), text) == 0;
}

// `month` must already be 1 to 12, as it indexes the table unchecked. Century years are leap only
// when divisible by 400: February has 29 days in 2000 but 28 in 1900.
int DaysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}
}  // namespace

std::string LeaderboardID(const ChallengeDefinition& challenge) { return challenge.name + "_BE"; }

std::string LeaderboardValueText(ChallengeType type, std::int64_t value) {
  return LeaderboardValueText(type == ChallengeType::TOP_SPEED, value);
}

std::optional<NetDate> ParseNetDate(const std::string& h) {
  // "ddd, dd MMM yyyy HH:mm:ss 'GMT'" is 29 characters exactly.
  if (h.size() != 29) return std::nullopt;
  NetDate d;
  // The weekday only has to be a known name; it is not compared with the date.
  if (IndexOf(kDays, h, 0) < 0 || !Literal(h, 3, ", ") || !Digits(h, 5, 2, d.day) || h[7] != ' ') return std::nullopt;
  int month = IndexOf(kMonths, h, 8);
  if (month < 0 || h[11] != ' ' || !Digits(h, 12, 4, d.year) || h[16] != ' ') return std::nullopt;
  if (!Digits(h, 17, 2, d.hour) || h[19] != ':' || !Digits(h, 20, 2, d.minute) || h[22] != ':' ||
      !Digits(h, 23, 2, d.second) || !Literal(h, 25, " GMT"))
    return std::nullopt;
  // IndexOf counts from 0, so "Mar" is found at 2 and stored as 3. This has to precede the range
  // check, where DaysInMonth expects months from 1.
  d.month = month + 1;
  // Second 60 passes because the HTTP date format allows for a leap second.
  if (d.day < 1 || d.day > DaysInMonth(d.year, d.month) || d.hour > 23 || d.minute > 59 || d.second > 60)
    return std::nullopt;
  return d;
}

std::optional<NetDate> GetNetTime(WebClient* web) {
  std::string url = Settings::GetString("networkDateUrl");
  if (!web || url.empty()) {
    Log::Warning("No network date: no web access or no \"networkDateUrl\" setting");
    return std::nullopt;
  }
  WebRequest request;
  request.url = url;
  request.timeoutSeconds = 5;
  WebResponse response = web->SendBlocking(request);
  std::optional<std::string> header = response.Header("date");
  if (!response.Answered() || !header) {
    Log::Warning("No network date: " + (response.Answered() ? std::string("no date header") : response.error));
    return std::nullopt;
  }
  std::optional<NetDate> date = ParseNetDate(*header);
  Log::Info("Network date: " + *header + (date ? "" : " (not understood)"));
  return date;
}

std::string GenerateCode(const std::string& playerName, const NetDate& date, const std::string& score) {
  return playerName + std::to_string(date.month) + "/" + std::to_string(date.day) + score;
}

}  // namespace kestrova
