/*
 * Checks how player text, values and dates are turned into HTML, first in the helper functions and
 * then in whole pages. WebPagesTest writes players and scores straight to storage_, sends a
 * request to the Api and searches the returned body. It has its own Get because ApiFixture::Call
 * expects JSON. A page is kept until now_ moves on, so a test that changes a score after reading
 * its board must advance the clock to see it.
 */
#include "game/online/value_text.h"
#include "services/html_text.h"
#include "services_fixture.h"

namespace kestrova::services::testing {
namespace {

TEST(HtmlText, PlayerTextShowsAsPlainText) {
  struct Case {
    std::string in, out;
  };
  // Control and direction characters come out as a visible code point: the bytes E2 80 AE decode
  // to 202E and show as [U+202E]. Bytes that are not valid UTF-8 are replaced one by one, so FF C0
  // AF gives three replacement characters, C0 AF being an overlong form.
  const Case cases[] = {
      {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
      {"a&b \"q\"", "a&amp;b &quot;q&quot;"},
      {"\xE2\x80\xAEgnp.exe", "[U+202E]gnp.exe"},            // right-to-left override
      {"x\xE2\x81\xA6y\xE2\x81\xA9", "x[U+2066]y[U+2069]"},  // isolates
      {"tab\tnul\x01\x7F", "tab[U+0009]nul[U+0001][U+007F]"},
      {"c1\xC2\x85", "c1[U+0085]"},
      {"bad\xFF\xC0\xAF", "bad\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // broken and overlong bytes
      {"Zoë 李 \xF0\x9F\x8F\x8E", "Zoë 李 \xF0\x9F\x8F\x8E"},          // ordinary text passes
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlText(c.in), c.out) << c.in;
}

TEST(HtmlText, ValuesAndDatesAsTheGameShowsThem) {
  EXPECT_EQ(kestrova::LeaderboardValueText(false, 0), "0:00.00");
  // Times are in hundredths of a second: 6543 is 65.43 seconds, so 1:05.43. 5999 must not round up
  // to a minute, and 360000, a full hour, stays in minutes.
  EXPECT_EQ(kestrova::LeaderboardValueText(false, 6543), "1:05.43");
  EXPECT_EQ(kestrova::LeaderboardValueText(false, 5999), "0:59.99");
  EXPECT_EQ(kestrova::LeaderboardValueText(false, 360000), "60:00.00");
  EXPECT_EQ(kestrova::LeaderboardValueText(true, 312), "312 km/h");
  // 0 stands for an unknown date, not for 1970.
  EXPECT_EQ(DateText(0), "-");
  EXPECT_EQ(DateText(1'800'000'000), "2027-01-15");
}

class WebPagesTest : public ApiFixture {
 protected:
  void SetUp() override {
    // Must come before the base set-up, which builds the Api from settings_.
    settings_.speedBoards = {"Speed_BE"};
    ApiFixture::SetUp();
  }

  ApiResponse Get(const std::string& path, const std::string& method = "GET") {
    ApiRequest request;
    request.method = method;
    request.path = path;
    request.peer = "127.0.0.1";
    return api_->Handle(request);
  }

  // A player whose alias is set straight in storage, as a file from an older server may hold
  // aliases today's rules refuse.
  std::int64_t Player(const std::string& device, const std::string& alias) {
    // The token is derived from the device, so players with different devices do not share one.
    std::int64_t id = storage_->SignIn(device, "P", "token-" + device, now_, now_ + 1000).id;
    storage_->SetAlias(id, alias);
    return id;
  }
};

TEST_P(WebPagesTest, BoardPageShowsTheTopInOrderEscapedAndFormatted) {
  // Reported as 6543, 5999 and 8000, so the order by rank (b, a, c) differs from the order of
  // arrival. The values show as 1:05.43, 0:59.99 and 1:20.00.
  storage_->ReportScore("Race_BE", ScoreOrder::LowerIsBetter, Player("a", "<b>Bold</b>"), 6543, now_);
  storage_->ReportScore("Race_BE", ScoreOrder::LowerIsBetter, Player("b", "\xE2\x80\xAEreversed"), 5999, now_);
  storage_->ReportScore("Race_BE", ScoreOrder::LowerIsBetter, Player("c", "Plain"), 8000);  // no date known
  auto page = Get("/leaderboards/Race_BE");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  const std::string& html = page.body;
  auto first = html.find("[U+202E]reversed"), second = html.find("&lt;b&gt;Bold&lt;/b&gt;"), third = html.find("Plain");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(third, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  // The raw override bytes must be gone as well, since leaving them beside the visible form would
  // still turn the text round.
  EXPECT_EQ(html.find("\xE2\x80\xAE"), std::string::npos);
  for (const char* text : {"0:59.99", "1:05.43", "1:20.00", "2027-01-15", "<td class=\"date\">-</td>"})
    EXPECT_NE(html.find(text), std::string::npos) << text;

  storage_->ReportScore("Speed_BE", ScoreOrder::HigherIsBetter, Player("d", "Fast"), 287, now_);
  EXPECT_NE(Get("/leaderboards/Speed_BE").body.find("287 km/h"), std::string::npos);
}

// The score improves from 9000 (1:30.00) to 7000 (1:10.00) while now_ stands still, and the page
// must stay the same to the last byte. One second later the new time has to replace the old one,
// not appear next to it.
TEST_P(WebPagesTest, ABoardPageIsReadOnceASecond) {
  std::int64_t a = Player("a", "Early");
  storage_->ReportScore("Race_BE", ScoreOrder::LowerIsBetter, a, 9000, now_);
  std::string before = Get("/leaderboards/Race_BE").body;
  storage_->ReportScore("Race_BE", ScoreOrder::LowerIsBetter, a, 7000, now_);
  EXPECT_EQ(Get("/leaderboards/Race_BE").body, before);  // same second: the kept page
  ++now_;
  std::string after = Get("/leaderboards/Race_BE").body;
  EXPECT_NE(after.find("1:10.00"), std::string::npos);
  EXPECT_EQ(after.find("1:30.00"), std::string::npos);
}

TEST_P(WebPagesTest, ListLinksEveryBoardAndOtherPathsAreRefused) {
  auto list = Get("/");
  ASSERT_EQ(list.status, 200);
  EXPECT_NE(list.body.find("href=\"/leaderboards/Race_BE\""), std::string::npos);
  EXPECT_NE(list.body.find("href=\"/leaderboards/Speed_BE\""), std::string::npos);
  // An unknown board and a longer path are both 404, while a known page asked for with the wrong
  // method is 405.
  EXPECT_EQ(Get("/leaderboards/Nope_BE").status, 404);
  EXPECT_EQ(Get("/leaderboards/Race_BE/extra").status, 404);
  EXPECT_EQ(Get("/leaderboards/Race_BE", "POST").status, 405);
  // Handle returns the full body for HEAD too, so its text can be checked here. No score is
  // reported in this test, which makes the board empty.
  auto empty = Get("/leaderboards/Race_BE", "HEAD");
  EXPECT_EQ(empty.status, 200);
  EXPECT_NE(empty.body.find("No entries yet."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Backends, WebPagesTest, ::testing::Values("sqlite", "redis"), BackendName);

}  // namespace
}  // namespace kestrova::services::testing
