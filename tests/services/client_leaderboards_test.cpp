/*
 * Reports scores and loads pages through the client's leaderboards, with two players on one server
 * and then with requests that must fail. Report and Load turn the asynchronous calls into blocking
 * ones by draining the main-thread queue until the callback has run, so the tests read as plain
 * sequences. Failures arrive as error texts, with "" for success.
 */
#include "client_fixture.h"

namespace kestrova::services::testing {
namespace {

using ClientLeaderboards = ClientTest;

// Returns the error text, "" when the score was accepted. A time-out fails the test and gives "no
// answer", which matches none of the expected texts.
std::string Report(Client& client, const std::string& id, std::int64_t value) {
  std::optional<std::string> result;
  client.leaderboards.ReportScore(id, value, "", [&](const std::string& error) { result = error; });
  EXPECT_TRUE(RunUntil([&] { return result.has_value(); }));
  return result.value_or("no answer");
}

ScorePage Load(Client& client, const std::string& id, LeaderboardPage page, int count) {
  std::optional<ScorePage> result;
  client.leaderboards.LoadScores(id, page, count, [&](const ScorePage& p) { result = p; });
  EXPECT_TRUE(RunUntil([&] { return result.has_value(); }));
  // An empty page stands in after a time-out; the check above has already failed the test by then.
  return result.value_or(ScorePage{});
}

TEST_P(ClientLeaderboards, ReportsAndLoadsPages) {
  MemoryTokenStore tokensA, tokensB;
  // Separate token stores and device ids make these two players. With a shared store the second
  // client would find the first one's token.
  Client a(server_->Url(), web_, tokensA, "a"), b(server_->Url(), web_, tokensB, "b");
  ASSERT_EQ(a.SignIn(), "");
  ASSERT_EQ(b.SignIn(), "");
  EXPECT_EQ(Report(a, "Race_BE", 8345), "");
  EXPECT_EQ(Report(b, "Race_BE", 7000), "");

  ScorePage top = Load(a, "Race_BE", LeaderboardPage::Top, 100);
  EXPECT_EQ(top.error, "");
  ASSERT_EQ(top.scores.size(), 2u);
  // Race_BE ranks lower values first, so b's 7000 comes before a's 8345 although a reported first,
  // and a has rank 2.
  EXPECT_EQ(top.scores[0].value, 7000);
  EXPECT_EQ(top.scores[0].alias, b.services.GetLocalPlayer().alias);
  ASSERT_TRUE(top.localUserScore.has_value());
  EXPECT_EQ(top.localUserScore->rank, 2);
  EXPECT_EQ(top.localUserScore->value, 8345);

  // With room for one score, the page centred on a holds a's own 8345 and not the leading 7000.
  ScorePage centred = Load(a, "Race_BE", LeaderboardPage::CenteredOnPlayer, 1);
  ASSERT_EQ(centred.scores.size(), 1u);
  EXPECT_EQ(centred.scores[0].value, 8345);

  std::optional<std::string> hidden;
  b.leaderboards.SetHidden(true, [&](const std::string& error) { hidden = error; });
  ASSERT_TRUE(RunUntil([&] { return hidden.has_value(); }));
  EXPECT_EQ(*hidden, "");
  // Hiding b takes its score out of what a sees: two entries become one.
  EXPECT_EQ(Load(a, "Race_BE", LeaderboardPage::Top, 100).scores.size(), 1u);
}

TEST_P(ClientLeaderboards, FailuresComeBackAsErrorTexts) {
  MemoryTokenStore tokens;
  Client client(server_->Url(), web_, tokens, "a");
  EXPECT_EQ(Report(client, "Race_BE", 1), "not signed in");
  ASSERT_EQ(client.SignIn(), "");
  EXPECT_EQ(Report(client, "Unknown_BE", 1), "unknown leaderboard");
  EXPECT_EQ(Report(client, "Race_BE", -5), "\"value\" must not be negative");
  EXPECT_EQ(Load(client, "Unknown_BE", LeaderboardPage::Top, 100).error, "unknown leaderboard");
  // An id with path characters must be treated as an unknown name and must not lead the request to
  // another route.
  EXPECT_EQ(Load(client, "../cloud", LeaderboardPage::Top, 100).error, "unknown leaderboard");

  MemoryTokenStore otherTokens;
  Client unreachable("http://127.0.0.1:1", web_, otherTokens, "a", {1, 0.01});
  // Setting a token by hand makes the session count as signed in without a server, so the load
  // fails on the connection and not with "not signed in".
  unreachable.session.SetToken(std::string(64, 'a'));
  EXPECT_EQ(Load(unreachable, "Race_BE", LeaderboardPage::Top, 10).error, "offline");
}

INSTANTIATE_TEST_SUITE_P(Backends, ClientLeaderboards, ::testing::Values("sqlite", "redis"), BackendName);

}  // namespace
}  // namespace kestrova::services::testing
