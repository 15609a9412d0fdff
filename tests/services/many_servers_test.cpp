// Two servers and two verifiers on one Redis behave as one server: one account per device,
// tokens revoked everywhere, one sign-in limit, the same boards, cloud values and runs, and no
// run lost when a server and a verifier are killed outright. Each server is given the device
// key, which Redis never holds; one with another key refuses to start.

#include <filesystem>
#include <functional>
#include <map>

#include "fake_game.h"
#include "server_process.h"
#include "services/device_key.h"
#include "services/secrets.h"

namespace kestrova::services::testing {
namespace {

using nlohmann::json;

constexpr const char* kRunBoard = "Q1_Loop_Race_BE";

// Calls to one server over HTTP.
struct Front {
  int port = 0;
  // An unreachable server gives status 0 instead of failing, which lets callers poll or compare.
  // The parse does not throw either: a body that is not JSON becomes a discarded value. Each call
  // opens its own client, so no connection is carried from one to the next.
  Answer Call(const std::string& method, const std::string& path, const json& body = nullptr,
              const std::string& token = "") const {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    auto res = method == "GET" ? client.Get(path, headers)
                               : client.Post(path, headers, body.is_null() ? "" : body.dump(), "application/json");
    if (!res) return {0, nullptr};
    return {res->status, json::parse(res->body, nullptr, false)};
  }
  Answer SignIn(const std::string& device) const { return Call("POST", "/v1/sign-in", {{"device", device}}); }
  std::string Token(const std::string& device) const { return SignIn(device).body.value("token", ""); }
};

// Starts real server and verifier processes that share one Redis and one device key but have key
// files and scratch folders of their own.
class ManyServers : public ::testing::Test {
 protected:
  void SetUp() override {
    UseBackend("redis", folder_, settings_);
    // A skip inside UseBackend returns from that function alone, so SetUp has to check for it and
    // stop by itself.
    if (IsSkipped()) return;
    settings_.leaderboards = {{kRunBoard, ScoreOrder::LowerIsBetter}, {"Speed_BE", ScoreOrder::HigherIsBetter}};
    game_ = WriteFakeGame(folder_);
  }
  // A server with a copy of the operator's key file, as on a machine of its own; its runs wait
  // for the verifiers.
  std::unique_ptr<ServerProcess> StartServer(const std::string& name) {
    std::string keyFile = folder_.File(name + ".key");
    // A key file that is already there is kept, so a server started again under the same name
    // reads the same key.
    if (!std::filesystem::exists(keyFile)) CreateKeyFile(keyFile, key_);
    auto server = StartWith({"--device-key-file", keyFile});
    EXPECT_GT(server->Port(), 0) << name;
    return server;
  }
  std::unique_ptr<ServerProcess> StartWith(std::vector<std::string> args) {
    // Added after the caller's own arguments, so every server here shares these limits. With no
    // verifiers of its own, a server leaves posted runs to the separate verifier processes.
    args.insert(args.end(), {"--verifiers", "0", "--game-version", "0.1.0", "--sign-ins-per-minute", "10",
                             "--score-range", "Speed_BE=0:400", "--verifier-stale-seconds", "2"});
    return std::make_unique<ServerProcess>(settings_, folder_, args);
  }
  std::unique_ptr<ServerProcess> StartVerifier(const std::string& scratch) {
    std::filesystem::create_directories(scratch);
    return std::make_unique<ServerProcess>(
        settings_, folder_,
        std::vector<std::string>{"--game", game_, "--verifiers", "1", "--verifier-scratch", scratch,
                                 "--verifier-stale-seconds", "2", "verify"});
  }

  TempFolder folder_;
  ServerSettings settings_;
  std::string game_;
  std::string key_ = NewToken();
};

// Polls until the call answers `status` or the time is up; the last status seen.
int EventuallyStatus(const Front& front, const std::string& path, const std::string& token, int status) {
  // Another server may believe its cache for a moment after a token ends, so the tests ask again
  // for up to 4 s instead of expecting the change at once.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  int seen = 0;
  while (std::chrono::steady_clock::now() < end && (seen = front.Call("GET", path, nullptr, token).status) != status)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return seen;
}

TEST_F(ManyServers, ADeviceIsOnePlayerAndItsTokensEndEverywhere) {
  auto serverA = StartServer("a"), serverB = StartServer("b");
  Front a{serverA->Port()}, b{serverB->Port()};
  std::vector<std::string> ids;
  // A, B, then A again: the first sign-in makes the player and the other two must find it,
  // whichever server they reach.
  for (const Front* front : {&a, &b, &a}) ids.push_back(front->SignIn("phone").body["player"]["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>(3, ids[0])));

  std::string token = a.Token("phone");
  ASSERT_EQ(b.Call("GET", "/v1/player", nullptr, token).status, 200);  // B now holds it in its cache
  ASSERT_EQ(a.Call("POST", "/v1/sign-out", nullptr, token).status, 200);
  EXPECT_EQ(EventuallyStatus(b, "/v1/player", token, 401), 401) << "signed out on A, still accepted by B";

  std::string retired = b.Token("tablet");
  ASSERT_EQ(a.Call("GET", "/v1/player", nullptr, retired).status, 200);
  // With 3 + 1 sign-ins for the phone and 1 + 5 for the tablet, the test makes exactly the ten a
  // minute that one address is allowed. Another sign-in added here could be refused.
  for (int i = 0; i < 5; ++i) ASSERT_FALSE(b.Token("tablet").empty());  // the sixth token retires the first
  EXPECT_EQ(EventuallyStatus(a, "/v1/player", retired, 401), 401) << "retired on B, still accepted by A";
}

TEST_F(ManyServers, TheSignInLimitIsOneForAllServers) {
  auto serverA = StartServer("a"), serverB = StartServer("b");
  Front a{serverA->Port()}, b{serverB->Port()};
  // All in one minute: the limit counts per minute.
  while (std::time(nullptr) % 60 > 45) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Sixteen devices alternate between the servers, eight on each. With a limit of ten per server
  // all 16 would get in; a shared one stops at 10.
  int accepted = 0;
  for (int i = 0; i < 16; ++i) accepted += (i % 2 ? a : b).SignIn("device-" + std::to_string(i)).status == 200;
  EXPECT_EQ(accepted, 10);
}

TEST_F(ManyServers, BoardsCloudValuesAndPagesAreTheSameOnEveryServer) {
  auto serverA = StartServer("a"), serverB = StartServer("b");
  Front a{serverA->Port()}, b{serverB->Port()};
  std::string shy = a.Token("shy"), open = b.Token("open");
  // Set on A with a token that B issued, and later read back from B's board and web page.
  ASSERT_EQ(a.Call("POST", "/v1/player/alias", {{"alias", "Open Road"}}, open).status, 200);
  for (const auto& [front, token, value] : {std::tuple{&a, shy, 300}, std::tuple{&b, open, 250}})
    ASSERT_EQ(front->Call("POST", "/v1/leaderboards/Speed_BE/scores", {{"value", value}}, token).status, 200);
  for (const Front* front : {&a, &b})
    EXPECT_EQ(front->Call("POST", "/v1/leaderboards/Speed_BE/scores", {{"value", 401}}, shy).status, 422);

  // Privacy set on one server holds on the other; the player still sees their own entry.
  ASSERT_EQ(a.Call("POST", "/v1/player/hidden", {{"hidden", true}}, shy).status, 200);
  auto top = b.Call("GET", "/v1/leaderboards/Speed_BE/top", nullptr, open).body;
  // Both players have a score on the board, so a single entry means that the hidden one was left
  // out.
  ASSERT_EQ(top["scores"].size(), 1u) << top;
  EXPECT_EQ(top["scores"][0]["alias"], "Open Road");
  EXPECT_EQ(b.Call("GET", "/v1/leaderboards/Speed_BE/me", nullptr, shy).body["player"]["value"], 300);
  httplib::Client page("127.0.0.1", b.port);
  auto html = page.Get("/leaderboards/Speed_BE");
  ASSERT_TRUE(html);
  EXPECT_NE(html->body.find("Open Road"), std::string::npos);

  // Cloud values, and their limit, whichever server writes.
  for (int i = 0; i < 1000; ++i) {
    // Each server writes 500 of the 1000 values, all for the same player. Were the limit counted
    // per server, both would still have room and accept the one after.
    const Front& front = i % 2 ? a : b;
    json value = {{"key", "k" + std::to_string(i)}, {"type", "long"}, {"value", i}};
    ASSERT_EQ(front.Call("POST", "/v1/cloud", value, shy).status, 200) << i;
  }
  for (const Front* front : {&a, &b})
    EXPECT_EQ(front->Call("POST", "/v1/cloud", {{"key", "one-more"}, {"type", "long"}, {"value", 1}}, shy).status, 409);
  EXPECT_EQ(a.Call("GET", "/v1/cloud", nullptr, shy).body["values"]["k999"]["value"], 999);
}

TEST_F(ManyServers, NoRunIsLostWhenAServerAndAVerifierAreKilled) {
  auto serverA = StartServer("a"), serverB = StartServer("b");
  Front a{serverA->Port()}, b{serverB->Port()};
  std::string scratch1 = folder_.File("scratch-1"), scratch2 = folder_.File("scratch-2");
  auto verifier1 = StartVerifier(scratch1), verifier2 = StartVerifier(scratch2);

  std::vector<std::string> players;
  for (int i = 0; i < 8; ++i) {
    players.push_back((i % 2 ? a : b).Token("racer-" + std::to_string(i)));
    // Step counts of 300 to 307 give each racer a value of its own, from 30'000 to 30'700. As
    // lower is better on this board, racer-0 must end up on top.
    std::size_t steps = 300 + i;
    // Seed 3 makes the fake game sleep 0.3 s per run, long enough for the check below to find the
    // run still pending and for the kill to come before the queue is done.
    json post = {{"value", FakeValue(steps)}, {"run", FakeRun("Q1_Loop_Race", steps, 3)}};
    const Front& to = i % 2 ? a : b;
    const Front& other = i % 2 ? b : a;
    ASSERT_EQ(to.Call("POST", std::string("/v1/leaderboards/") + kRunBoard + "/scores", post, players[i]).status, 200);
    // The other server knows of the run at once.
    auto me = other.Call("GET", std::string("/v1/leaderboards/") + kRunBoard + "/me", nullptr, players[i]).body;
    EXPECT_EQ(me["run"]["status"], "pending") << me;
  }
  // Without this wait, verifier 1 could be killed before it had taken up any run, and the test
  // would not show that abandoned work is picked up.
  ASSERT_TRUE(FirstGamePid(scratch1));
  // SIGKILL cannot be caught, so neither process gets to hand back its work or tidy up. What it
  // held must be recovered from Redis by those still running.
  verifier1->Signal(SIGKILL);
  verifier1->Wait();
  serverA->Signal(SIGKILL);
  serverA->Wait();
  // The wait above has collected the verifier itself; these are the simulations it had started,
  // which must not outlive it.
  for (int pid : GamePids(scratch1)) EXPECT_FALSE(Running(pid)) << "a killed verifier's simulation ran on";

  // One deadline of 60 s covers all the runs together. It has to leave room for the 2 s after
  // which a silent verifier counts as stale, and for its runs to be simulated again.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (std::size_t i = 0; i < players.size(); ++i) {
    json run;
    do {
      // Every poll goes to B, since A is dead. Half of the tokens were issued by A and must go on
      // working here.
      run = b.Call("GET", std::string("/v1/leaderboards/") + kRunBoard + "/me", nullptr, players[i]).body["run"];
      if (run["status"] == "pending") std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (run["status"] == "pending" && std::chrono::steady_clock::now() < end);
    EXPECT_EQ(run["status"], "verified") << i << run;
  }
  auto top = b.Call("GET", std::string("/v1/leaderboards/") + kRunBoard + "/top", nullptr, players[0]).body["scores"];
  ASSERT_EQ(top.size(), players.size());
  EXPECT_EQ(top[0]["verified"], true);
  std::string id = top[0]["player"];
  auto download = b.Call("GET", std::string("/v1/leaderboards/") + kRunBoard + "/runs/" + id, nullptr, players[1]);
  EXPECT_EQ(download.status, 200);
  // The best entry is racer-0 with 300 steps. Another player downloads the run and must get the
  // posted text back unchanged.
  EXPECT_EQ(download.body["inputs"], FakeRun("Q1_Loop_Race", 300, 3));
}

// Every key in Redis and every value they hold, as text.
std::vector<std::string> EverythingStored(RedisPool& pool) {
  std::vector<std::string> texts;
  // A std::function instead of auto, because the lambda calls itself by name to go down into
  // nested replies such as stream entries.
  std::function<void(const RedisReply&)> collect = [&](const RedisReply& reply) {
    if (reply.Size() == 0) texts.push_back(reply.String());
    for (std::size_t i = 0; i < reply.Size(); ++i) collect(reply.Element(i));
  };
  // The read command for each type, with the key left out: it goes in after the first word, so the
  // list entry becomes LRANGE key 0 -1.
  const std::map<std::string, std::vector<std::string>> reads = {{"string", {"GET"}},
                                                                 {"hash", {"HGETALL"}},
                                                                 {"list", {"LRANGE", "0", "-1"}},
                                                                 {"set", {"SMEMBERS"}},
                                                                 {"stream", {"XRANGE", "-", "+"}},
                                                                 {"zset", {"ZRANGE", "0", "-1", "WITHSCORES"}}};
  std::string cursor = "0";
  // SCAN has gone round once its cursor is "0" again. A page may be empty before that, so the
  // cursor ends the loop, not the number of keys. A key may also turn up twice, which does no harm
  // here.
  do {
    auto page = pool.Command({"SCAN", cursor, "COUNT", "1000"});
    cursor = page.Element(0).String();
    for (std::size_t i = 0; i < page.Element(1).Size(); ++i) {
      std::string key = page.Element(1).Element(i).String();
      texts.push_back(key);
      auto read = reads.find(pool.Command({"TYPE", key}).String());
      if (read == reads.end()) continue;  // gone meanwhile
      // The views point into `reads` and `key`, which both outlive the command.
      std::vector<std::string_view> command = {read->second[0], key};
      command.insert(command.end(), read->second.begin() + 1, read->second.end());
      collect(pool.Command(command));
    }
  } while (cursor != "0");
  return texts;
}

void ExpectNothingStoredHolds(const std::string& secret, const ServerSettings& settings) {
  RedisPool pool(settings.redis);
  auto texts = EverythingStored(pool);
  // Without this, a wrong connection or an empty database would pass, as there would be no text to
  // search.
  EXPECT_GT(texts.size(), 0u);
  for (const auto& text : texts) EXPECT_EQ(text.find(secret), std::string::npos) << "redis holds the key: " << text;
}

std::string ReadLog(const TempFolder& folder) {
  std::ifstream in(folder.File("server.log"));
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(ManyServers, AServerRefusesToStartWithoutTheKeyTheOthersShare) {
  // Started first so that Redis already knows the shared key's fingerprint; the last case below
  // needs one to differ from.
  auto first = StartServer("a");
  ASSERT_GT(first->Port(), 0);
  std::string other = folder_.File("other.key"), open = folder_.File("open.key");
  CreateKeyFile(other, NewToken());
  // This file holds the right key, so its mode is the one thing left to refuse it for.
  CreateKeyFile(open, key_);
  // `add` keeps the owner's bits and sets the one for others; without it, the owner would lose
  // access and the load would fail for another reason.
  std::filesystem::permissions(open, std::filesystem::perms::others_read, std::filesystem::perm_options::add);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  };
  for (const auto& [what, args, message] :
       std::vector<Case>{{"no key file", {}, "on redis every server needs the same --device-key-file; see README"},
                         {"a missing key file", {"--device-key-file", folder_.File("missing.key")}, "is missing"},
                         {"a world-readable key file", {"--device-key-file", open}, "are too open"},
                         {"another key", {"--device-key-file", other}, "its fingerprint differs"}}) {
    auto server = StartWith(args);
    // Each refused server must end by itself within 5 s with exit code 1; the message then shows
    // that it stopped for the expected reason.
    EXPECT_EQ(server->WaitFor(std::chrono::seconds(5)), 1) << what;
    EXPECT_NE(ReadLog(folder_).find(message), std::string::npos) << what;
  }
  // A refused start must not make the file it missed: a new key there would not match the one the
  // others share.
  EXPECT_FALSE(std::filesystem::exists(folder_.File("missing.key")));
  // The four refused starts must leave the running server, and the fingerprint in Redis, as they
  // were.
  EXPECT_EQ(Front{first->Port()}.SignIn("phone").status, 200);
  ExpectNothingStoredHolds(key_, settings_);
}

TEST_F(ManyServers, AKeyEarlierServersKeptInRedisMovesToTheKeyFileAndItsPlayersStay) {
  std::string plain = NewToken();
  std::int64_t now = std::time(nullptr), veteran = 0;
  {
    // Builds what an earlier server would have left: a player stored under the keyed hash, and the
    // key itself in Redis. The block closes these connections before the first server starts.
    RedisStorage earlier(settings_.redis, settings_.redisPrefix);
    veteran = earlier.SignIn(KeyedHash(plain, "device:phone"), "Veteran", HashSecret("old"), now, now + 3600).id;
    RedisPool pool(settings_.redis);
    pool.Command({"SET", settings_.redisPrefix + "device-key", plain});
  }
  std::string keyFile = folder_.File("a.key");
  // StartWith, not StartServer, which would write key_ to the file first. Here the server has to
  // make the file itself from the key it finds in Redis.
  auto serverA = StartWith({"--device-key-file", keyFile, "--create-device-key"});
  ASSERT_GT(serverA->Port(), 0);
  EXPECT_EQ(LoadKey(keyFile), plain);  // owner-only, or it would throw
  // StartServer writes key_ into B's file, so from here on it must be the key that A took over.
  key_ = plain;
  auto serverB = StartServer("b");
  for (const Front& front : {Front{serverA->Port()}, Front{serverB->Port()}})
    EXPECT_EQ(front.SignIn("phone").body["player"]["id"], std::to_string(veteran));
  ExpectNothingStoredHolds(plain, settings_);
  RedisPool pool(settings_.redis);
  // The key is gone from Redis, but its fingerprint stays, so that later servers can be checked
  // against it.
  EXPECT_EQ(pool.Command({"GET", settings_.redisPrefix + "device-key-check"}).String(), DeviceKeyFingerprintOf(plain));
  std::string log = ReadLog(folder_), moved = "moved to " + keyFile;
  auto at = log.find(moved);
  EXPECT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find(moved, at + 1), std::string::npos) << "logged more than once";
}

}  // namespace
}  // namespace kestrova::services::testing
