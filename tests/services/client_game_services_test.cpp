/*
 * Runs sign-in, alias changes, token reuse and retries against a live server on both backends,
 * then checks the address setting and the offline leaderboards without one. The asynchronous tests
 * keep each result in an optional, so that "no answer yet" differs from the empty string that
 * means success. The token store outlives the clients made on it, which is how a test imitates
 * restarting the game.
 */
#include "client_fixture.h"
#include "platform/backends/services/services_address.h"

namespace kestrova::services::testing {
namespace {

using ClientGameServices = ClientTest;

TEST_P(ClientGameServices, SignsInKeepsTheTokenAndChangesTheAlias) {
  MemoryTokenStore tokens;
  Client client(server_->Url(), web_, tokens, "device-1");
  EXPECT_FALSE(client.services.IsSignedIn());
  ASSERT_EQ(client.SignIn(), "");
  EXPECT_TRUE(client.services.IsSignedIn());
  EXPECT_EQ(tokens.token.size(), 64u);
  // rfind with position 0 can match only at the start, so this tests for the prefix "Player".
  EXPECT_EQ(client.services.GetLocalPlayer().alias.rfind("Player", 0), 0u);
  EXPECT_TRUE(client.leaderboards.HasLeaderboard("Race_BE"));
  EXPECT_FALSE(client.leaderboards.HasLeaderboard("Nope_BE"));

  std::optional<std::string> renamed;
  client.services.SetAlias("Alex", [&](const std::string& error) { renamed = error; });
  ASSERT_TRUE(RunUntil([&] { return renamed.has_value(); }));
  EXPECT_EQ(*renamed, "");
  EXPECT_EQ(client.services.GetLocalPlayer().alias, "Alex");

  std::optional<std::string> refused;
  // The newline is the control character. A refused change must leave the earlier alias in place.
  client.services.SetAlias("bad\nalias", [&](const std::string& error) { refused = error; });
  ASSERT_TRUE(RunUntil([&] { return refused.has_value(); }));
  EXPECT_EQ(*refused, "alias has control characters");
  EXPECT_EQ(client.services.GetLocalPlayer().alias, "Alex");
}

TEST_P(ClientGameServices, AKeptTokenIsReusedAndARefusedOneReplaced) {
  MemoryTokenStore tokens;
  std::string id;
  {
    Client first(server_->Url(), web_, tokens, "device-1");
    ASSERT_EQ(first.SignIn(), "");
    id = first.services.GetLocalPlayer().id;
  }
  std::string kept = tokens.token;
  Client again(server_->Url(), web_, tokens, "device-1");
  ASSERT_EQ(again.SignIn(), "");
  EXPECT_EQ(tokens.token, kept);
  EXPECT_EQ(again.services.GetLocalPlayer().id, id);

  // Same length as a real token but never issued. The client has to fall back to its device id,
  // and "device-1" leads to the same player with a new token.
  tokens.token = std::string(64, 'f');
  Client forged(server_->Url(), web_, tokens, "device-1");
  ASSERT_EQ(forged.SignIn(), "");
  EXPECT_NE(tokens.token, std::string(64, 'f'));
  EXPECT_EQ(forged.services.GetLocalPlayer().id, id);
}

TEST_P(ClientGameServices, SignInRetriesWithBackOffUntilTheServerAnswers) {
  // Reserve a port, sign in against it while nothing listens, then start the server there.
  int port = 0;
  {
    // This server gets a free port and gives it up at the end of the block, so the number is known
    // while nothing listens there.
    ServerSettings probe = settings_;
    InProcessServer reserve(probe);
    port = reserve.Port();
  }

  LogCapture log;
  MemoryTokenStore tokens;
  // Six attempts leave some over after the two failures awaited below, so a later one can reach
  // the started server.
  Client client("http://127.0.0.1:" + std::to_string(port), web_, tokens, "device-1", {6, 0.1});
  std::optional<std::string> result;
  client.services.SignIn([&](const std::string& error) { result = error; });
  // Two logged retries prove that the client met a dead port before the server starts. Without
  // this wait the first attempt might succeed and the retry path would go untested.
  ASSERT_TRUE(RunUntil([&] { return log.Count("trying again") >= 2; }));
  // Failed attempts in between are not reported; the callback waits for the final outcome.
  EXPECT_FALSE(result.has_value());
  ServerSettings late = settings_;
  late.port = port;
  InProcessServer server(late);
  ASSERT_TRUE(server.Running());
  ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, "");
  EXPECT_TRUE(client.services.IsSignedIn());
}

TEST_P(ClientGameServices, SignInGivesUpAfterItsAttemptsWithoutLoggingSecrets) {
  LogCapture log;
  MemoryTokenStore tokens;
  // A token already in the store gives the log a secret it could leak, next to the device id.
  tokens.token = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  Client client("http://127.0.0.1:1", web_, tokens, "device-secret-77", {3, 0.01});
  EXPECT_EQ(client.SignIn(), "offline");
  // Three attempts have two gaps: the first and second failures each log a retry, and the third
  // ends with "offline".
  EXPECT_EQ(log.Count("trying again"), 2);
  for (const auto& entry : log.Entries()) {
    EXPECT_EQ(entry.message.find(tokens.token), std::string::npos) << entry.message;
    EXPECT_EQ(entry.message.find("device-secret-77"), std::string::npos) << entry.message;
  }
}

TEST(ServicesAddress, ComesFromTheSettings) {
  struct Case {
    const char* settings;
    std::optional<std::string> expected;
  } cases[] = {
      {R"({"servicesUrl":"http://127.0.0.1:8420"})", "http://127.0.0.1:8420"},
      {R"({"servicesUrl":"https://services.example"})", "https://services.example"},
      {R"({"servicesUrl":""})", std::nullopt},
      {R"({"servicesUrl":null})", std::nullopt},
      {R"({})", std::nullopt},
      {R"({"servicesUrl":8420})", std::nullopt},
      {R"({"servicesUrl":"file:///etc/passwd"})", std::nullopt},
  };
  // Just the http and https strings give an address. Empty, null, absent, numeric and file values
  // all give nullopt, with no exception for the wrong type.
  for (const auto& c : cases) EXPECT_EQ(ServicesAddress(nlohmann::json::parse(c.settings)), c.expected) << c.settings;
}

TEST(OfflineLeaderboards, AnswerOffline) {
  MainThread::Clear();
  OfflineLeaderboards offline;
  std::optional<std::string> reported;
  std::optional<ScorePage> page;
  offline.ReportScore("Race_BE", 8345, "", [&](const std::string& error) { reported = error; });
  offline.LoadScores("Race_BE", LeaderboardPage::Top, 100, [&](const ScorePage& p) { page = p; });
  EXPECT_FALSE(reported.has_value());  // completions wait for the main thread
  // Both callbacks must have run before the optionals are read below.
  ASSERT_TRUE(RunUntil([&] { return reported && page; }));
  EXPECT_EQ(*reported, "offline");
  EXPECT_EQ(page->error, "offline");
  EXPECT_FALSE(offline.HasLeaderboard("Race_BE"));
}

INSTANTIATE_TEST_SUITE_P(Backends, ClientGameServices, ::testing::Values("sqlite", "redis"), BackendName);

}  // namespace
}  // namespace kestrova::services::testing
