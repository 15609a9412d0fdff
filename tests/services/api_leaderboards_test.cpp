/*
 * Drives the leaderboard endpoints as signed-in players, against both the sqlite and the redis
 * backend. A test signs in devices to get tokens, posts values with them, then reads the board
 * back through the top, around or me endpoint, so what it checks is the stored state as a client
 * sees it. Race_BE ranks the lowest value first and Speed_BE the highest, so the board a test
 * picks decides which of two values counts as better.
 */
#include "services_fixture.h"

namespace kestrova::services::testing {
namespace {

using nlohmann::json;

using ApiLeaderboards = ApiFixture;

// Reduces a page to alias and rank pairs in the order the page lists them, so one comparison
// checks the order and the rank numbers together. The page is const, so "scores" must be present:
// a const lookup cannot insert a missing key.
std::vector<std::pair<std::string, std::int64_t>> RankedAliases(const json& page) {
  std::vector<std::pair<std::string, std::int64_t>> rows;
  for (const auto& score : page["scores"]) rows.emplace_back(score["alias"], score["rank"]);
  return rows;
}

TEST_P(ApiLeaderboards, KeepsEachPlayersBestInTheBoardsOrder) {
  std::string token = SignIn("a");
  // In the replies, "best" is the value the board holds after the report, not the one just sent:
  // 8345, then 9000, then 8000 on this lower-first board answers 8345 for the second and 8000 for
  // the third.
  EXPECT_EQ(Report(token, "Race_BE", 8345).body["improved"], true);
  EXPECT_EQ(Report(token, "Race_BE", 9000).body["best"], 8345);  // slower time keeps the best
  EXPECT_EQ(Report(token, "Race_BE", 8000).body["best"], 8000);
  EXPECT_EQ(Report(token, "Speed_BE", 287).body["best"], 287);
  EXPECT_EQ(Report(token, "Speed_BE", 250).body["best"], 287);  // lower speed keeps the best
  auto me = Call("GET", "/v1/leaderboards/Race_BE/me", "", token);
  EXPECT_EQ(me.body["player"]["value"], 8000);
  EXPECT_EQ(me.body["player"]["rank"], 1);
  EXPECT_EQ(Call("GET", "/v1/leaderboards/Speed_BE/top", "", token).body["scores"][0]["value"], 287);
}

TEST_P(ApiLeaderboards, EqualScoresRankByTheEarlierReport) {
  std::vector<std::string> tokens;
  for (const char* device : {"a", "b", "c", "d"}) tokens.push_back(SignIn(device));
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // Token i gets the letter 'A' + i as its alias, so tokens[0] is A and tokens[3] is D in the
    // expected rows below.
    Call("POST", "/v1/player/alias", json{{"alias", std::string(1, char('A' + i))}}.dump(), tokens[i]);
  }
  Report(tokens[1], "Speed_BE", 200);  // B first at 200
  Report(tokens[0], "Speed_BE", 200);  // A ties later
  Report(tokens[2], "Speed_BE", 300);
  Report(tokens[3], "Speed_BE", 100);
  Report(tokens[1], "Speed_BE", 200);  // a repeated tie keeps B's place

  auto top = Call("GET", "/v1/leaderboards/Speed_BE/top", "", tokens[0]);
  using Rows = std::vector<std::pair<std::string, std::int64_t>>;
  // Tied players get separate ranks: A and B both hold 200, yet B is 2 and A is 3 because B
  // reported first.
  EXPECT_EQ(RankedAliases(top.body), (Rows{{"C", 1}, {"B", 2}, {"A", 3}, {"D", 4}}));
  EXPECT_EQ(top.body["player"]["rank"], 3);

  // One point more breaks the tie: A's 201 beats B's 200, so the two swap places while C and D
  // stay put.
  Report(tokens[0], "Speed_BE", 201);
  EXPECT_EQ(RankedAliases(Call("GET", "/v1/leaderboards/Speed_BE/top", "", tokens[0]).body),
            (Rows{{"C", 1}, {"A", 2}, {"B", 3}, {"D", 4}}));
}

TEST_P(ApiLeaderboards, PagesAreLimitedAndCentredOnThePlayer) {
  std::vector<std::string> tokens;
  for (int i = 0; i < 12; ++i) {
    tokens.push_back(SignIn("device-" + std::to_string(i)));
    Report(tokens.back(), "Race_BE", 1000 + i * 10);  // player i has rank i + 1
  }
  auto top = Call("GET", "/v1/leaderboards/Race_BE/top", "", tokens[0], {{"count", "5"}});
  ASSERT_EQ(top.body["scores"].size(), 5u);
  EXPECT_EQ(top.body["scores"][4]["rank"], 5);

  // Three rows centred on rank 8 are ranks 7, 8 and 9, so the middle row is the caller's own: 1000
  // + 7 * 10 = 1070.
  auto around = Call("GET", "/v1/leaderboards/Race_BE/around", "", tokens[7], {{"count", "3"}});
  ASSERT_EQ(around.body["scores"].size(), 3u);
  EXPECT_EQ(around.body["scores"][0]["rank"], 7);
  EXPECT_EQ(around.body["scores"][1]["value"], 1070);
  EXPECT_EQ(around.body["player"]["rank"], 8);

  // Nobody ranks above the first player, so the page cannot be centred; it starts at rank 1 and
  // still fills all four rows from below.
  auto nearTop = Call("GET", "/v1/leaderboards/Race_BE/around", "", tokens[0], {{"count", "4"}});
  EXPECT_EQ(nearTop.body["scores"][0]["rank"], 1);
  EXPECT_EQ(nearTop.body["scores"].size(), 4u);

  // A player without a score has no place to centre on: the answer is an empty page and a null
  // player, not the top of the board.
  std::string newcomer = SignIn("newcomer");
  auto none = Call("GET", "/v1/leaderboards/Race_BE/around", "", newcomer);
  EXPECT_TRUE(none.body["scores"].empty());
  EXPECT_TRUE(none.body["player"].is_null());

  // A bad count is refused, not clamped or replaced by a default. Besides numbers out of range,
  // the list has an explicit plus sign, trailing text, an empty value and a number too big for 32
  // bits.
  for (const char* count : {"0", "101", "-1", "+5", "5x", "", "99999999999"}) {
    EXPECT_EQ(Call("GET", "/v1/leaderboards/Race_BE/top", "", tokens[0], {{"count", count}}).status, 400) << count;
  }
}

TEST_P(ApiLeaderboards, HiddenPlayersLeaveOtherPlayersPagesButKeepTheirOwnRank) {
  std::string fast = SignIn("fast"), slow = SignIn("slow");
  Report(fast, "Race_BE", 5000);
  Report(slow, "Race_BE", 6000);
  ASSERT_EQ(Call("POST", "/v1/player/hidden", R"({"hidden":true})", fast).body["hidden"], true);

  auto seenBySlow = Call("GET", "/v1/leaderboards/Race_BE/top", "", slow);
  ASSERT_EQ(seenBySlow.body["scores"].size(), 1u);
  EXPECT_EQ(seenBySlow.body["scores"][0]["value"], 6000);
  // The hidden 5000 is faster but is not counted, so the visible 6000 moves up to rank 1.
  EXPECT_EQ(seenBySlow.body["player"]["rank"], 1);
  EXPECT_EQ(Call("GET", "/v1/leaderboards/Race_BE/me", "", fast).body["player"]["rank"], 1);

  Report(fast, "Race_BE", 4000);  // reports while hidden stay hidden
  EXPECT_EQ(Call("GET", "/v1/leaderboards/Race_BE/top", "", slow).body["scores"].size(), 1u);

  Call("POST", "/v1/player/hidden", R"({"hidden":false})", fast);
  auto after = Call("GET", "/v1/leaderboards/Race_BE/top", "", slow);
  ASSERT_EQ(after.body["scores"].size(), 2u);
  // The 4000 sent while hidden was stored all the same, and shows once the player is visible
  // again.
  EXPECT_EQ(after.body["scores"][0]["value"], 4000);
  // The flag must be a JSON boolean; a string is refused, not read as true.
  EXPECT_EQ(Call("POST", "/v1/player/hidden", R"({"hidden":"yes"})", fast).status, 400);
}

TEST_P(ApiLeaderboards, BadReportsAreRefusedAndStoreNothing) {
  std::string token = SignIn("a");
  struct Case {
    const char* body;
    int status;
  } cases[] = {
      {"{", 400},
      {R"({"value":"12"})", 400},
      {R"({"value":-1})", 400},
      {R"({"value":12.5})", 400},
      {R"({"value":1e400})", 400},
      {R"({"value":18446744073709551615})", 400},
      {R"({"value":null})", 400},
      {R"({"score":12})", 400},
      {R"([12])", 400},
  };
  for (const auto& c : cases) {
    auto answer = Call("POST", "/v1/leaderboards/Race_BE/scores", c.body, token);
    EXPECT_EQ(answer.status, c.status) << c.body;
    EXPECT_TRUE(answer.body["error"].is_string()) << c.body;
  }
  // A score post may be megabytes (it carries its run); as a tree of empty objects that would
  // cost a hundred times its size, so the shape is refused before anything is built.
  std::string many = R"({"value":12,"extra":[)";
  // 400,000 repeats of three characters make a body of about 1.2 MB.
  for (int i = 0; i < 400'000; ++i) many += "{},";
  many += "{}]}";
  // Small but deep: nine arrays inside the outer object make ten levels of nesting.
  std::string deep = R"({"value":12,"extra":)" + std::string(9, '[') + std::string(9, ']') + "}";
  for (const std::string& body : {many, deep}) {
    auto answer = Call("POST", "/v1/leaderboards/Race_BE/scores", body, token);
    EXPECT_EQ(answer.status, 400) << body.substr(0, 40);
  }
  // The escaped quote must not end the string, or the bracket after it would count as structure.
  // The post goes to Speed_BE, which leaves Race_BE empty for the check below.
  EXPECT_EQ(Call("POST", "/v1/leaderboards/Speed_BE/scores", R"({"value":12,"note":"[{},{},\"]"})", token).status, 200)
      << "brackets inside strings are text";
  EXPECT_EQ(Report(token, "Unknown_BE", 10).status, 404);
  EXPECT_EQ(Report(token, "Unknown_BE", 10).body["error"], "unknown leaderboard");
  // Still null after all the refused posts, so none of them left an entry on Race_BE.
  EXPECT_TRUE(Call("GET", "/v1/leaderboards/Race_BE/me", "", token).body["player"].is_null());
  EXPECT_EQ(Report("", "Race_BE", 10).status, 401);
  // The largest signed 64-bit value is accepted, while the unsigned maximum among the cases above
  // is refused.
  EXPECT_EQ(Report(token, "Race_BE", INT64_MAX).status, 200);
}

TEST_P(ApiLeaderboards, APlayerCanOnlyWriteTheirOwnEntry) {
  std::string alice = SignIn("alice"), bob = SignIn("bob");
  std::string bobId = Call("GET", "/v1/player", "", bob).body["id"];
  Report(bob, "Race_BE", 7000);
  // The extra "player" field is ignored, not refused, and the score goes to the token's owner. On
  // this lower-first board a 1 would replace Bob's 7000 if the field were obeyed.
  auto posted = Call("POST", "/v1/leaderboards/Race_BE/scores", json{{"value", 1}, {"player", bobId}}.dump(), alice);
  ASSERT_EQ(posted.status, 200);
  EXPECT_EQ(Call("GET", "/v1/leaderboards/Race_BE/me", "", bob).body["player"]["value"], 7000);
  EXPECT_NE(Call("GET", "/v1/leaderboards/Race_BE/me", "", alice).body["player"]["player"], bobId);
}

TEST_P(ApiLeaderboards, ListsTheConfiguredLeaderboards) {
  auto list = Call("GET", "/v1/leaderboards", "", SignIn("a"));
  // Objects compare by key whatever their order, but the array must list Race_BE before Speed_BE.
  EXPECT_EQ(list.body["leaderboards"], json::parse(R"([{"id":"Race_BE","order":"lower"},
                                                       {"id":"Speed_BE","order":"higher"}])"));
}

INSTANTIATE_TEST_SUITE_P(Backends, ApiLeaderboards, ::testing::Values("sqlite", "redis"), BackendName);

}  // namespace
}  // namespace kestrova::services::testing
