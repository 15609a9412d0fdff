// What only the Redis backend has: connections shared by many request threads, and data
// left by earlier servers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

#include "services/redis_connection.h"
#include "services_fixture.h"

// POSIX leaves it to the program to declare environ. PrivateRedis hands it to posix_spawnp so that
// the child server gets this process's environment.
extern char** environ;

namespace kestrova::services::testing {
namespace {

class RedisStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* address = std::getenv("KESTROVA_TEST_REDIS");
    // An empty value counts as unset, and a skip raised in SetUp also keeps the test body from
    // running.
    if (!address || !*address) GTEST_SKIP() << "KESTROVA_TEST_REDIS is not set";
    address_ = address;
    // The server at this address may hold other data, so a fresh prefix keeps this test's keys
    // apart from those of other tests and earlier runs.
    prefix_ = "test:" + UniqueName() + ":";
  }

  std::string address_;
  std::string prefix_;
};

TEST_F(RedisStorageTest, ManyThreadsSharingTheConnectionsEachGetTheirOwnAnswers) {
  RedisStorage storage(address_, prefix_);
  constexpr int kThreads = 24;
  constexpr int kRounds = 40;
  std::vector<std::int64_t> ids(kThreads);
  // The sign-ins happen one after another before a thread exists, so the threads only read ids and
  // need no lock for it.
  for (int t = 0; t < kThreads; ++t) ids[t] = storage.SignIn("device-" + std::to_string(t), "New", "token", 0, 10).id;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::int64_t id = ids[t];
      std::string alias = "Driver" + std::to_string(id);
      storage.SetAlias(id, alias);
      for (int round = 0; round < kRounds; ++round) {
        // Round 0 uses 1000 down to 977, round 1 uses 976 down to 953, and round 39 ends with 64
        // down to 41. A thread's own value drops by 24 a round, so its new report must beat its
        // last one.
        std::int64_t value = 1000 - round * kThreads - t;  // every report improves, no two are equal
        auto outcome = storage.ReportScore("Race_BE", ScoreOrder::LowerIsBetter, id, value);
        if (!outcome.improved || outcome.best != value) ++wrong;
        auto entry = storage.Entry("Race_BE", ScoreOrder::LowerIsBetter, id);
        if (!entry || entry->playerId != id || entry->value != value || entry->alias != alias) ++wrong;
        auto player = storage.GetPlayer(id);
        if (!player || player->alias != alias) ++wrong;
        for (const auto& row : storage.Top("Race_BE", ScoreOrder::LowerIsBetter, 100)) {
          // Another thread may not have reached SetAlias yet, so a row may still carry the sign-in
          // alias "New". A different mismatch of player and alias means that answers got crossed.
          if (row.alias != "Driver" + std::to_string(row.playerId) && row.alias != "New") ++wrong;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  auto top = storage.Top("Race_BE", ScoreOrder::LowerIsBetter, 100);
  ASSERT_EQ(top.size(), static_cast<std::size_t>(kThreads));
  for (std::size_t i = 0; i < top.size(); ++i) {
    EXPECT_EQ(top[i].rank, static_cast<std::int64_t>(i) + 1);
    // After the last round thread 23 holds 41 and thread 0 holds 64. Lower is better, so the board
    // lists the threads in reverse and index 0 belongs to ids[23].
    EXPECT_EQ(top[i].playerId, ids[kThreads - 1 - i]);
    EXPECT_EQ(top[i].alias, "Driver" + std::to_string(top[i].playerId));
  }
}

TEST_F(RedisStorageTest, AliasesKeptInOneHashByEarlierServersAreStillFound) {
  std::int64_t id = 0;
  {
    // This storage is destroyed at the end of the block, so the one built after the rewrite meets
    // the old layout as a newly started server would.
    RedisStorage storage(address_, prefix_);
    id = storage.SignIn("device", "Player1", "token", 0, 10).id;
    storage.ReportScore("Speed_BE", ScoreOrder::HigherIsBetter, id, 250);
  }
  // The layout an earlier server left: every alias in one hash.
  RedisPool redis(address_);
  redis.Command({"DEL", prefix_ + "alias:" + std::to_string(id)});
  redis.Command({"HSET", prefix_ + "aliases", std::to_string(id), "Old Name"});

  RedisStorage storage(address_, prefix_);
  EXPECT_EQ(storage.GetPlayer(id)->alias, "Old Name");
  auto top = storage.Top("Speed_BE", ScoreOrder::HigherIsBetter, 10);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].alias, "Old Name");
  EXPECT_EQ(storage.Entry("Speed_BE", ScoreOrder::HigherIsBetter, id)->alias, "Old Name");
  // The old hash must be gone as well: reading the alias out of it and leaving it in place would
  // not be enough.
  EXPECT_EQ(redis.Command({"EXISTS", prefix_ + "aliases"}).Integer(), 0);
}

TEST_F(RedisStorageTest, PagesAreStillAnsweredAfterRedisForgetsItsScripts) {
  RedisStorage storage(address_, prefix_);
  auto first = storage.SignIn("first", "First", "token-1", 0, 10).id;
  auto second = storage.SignIn("second", "Second", "token-2", 0, 10).id;
  storage.ReportScore("Race_BE", ScoreOrder::LowerIsBetter, first, 90);
  storage.ReportScore("Race_BE", ScoreOrder::LowerIsBetter, second, 80);
  // SCRIPT FLUSH empties the server's script cache, so a call that names a script by its digest
  // fails until the script is sent again. The flush goes through a separate pool, and storage gets
  // no notice of it.
  RedisPool(address_).Command({"SCRIPT", "FLUSH"});
  for (PageAt at : {PageAt::Top, PageAt::Player}) {
    auto standing = storage.EntryAndPage("Race_BE", ScoreOrder::LowerIsBetter, first, at, 10);
    ASSERT_TRUE(standing.entry);
    EXPECT_EQ(standing.entry->rank, 2);
    EXPECT_EQ(standing.entry->alias, "First");
    ASSERT_EQ(standing.page.size(), 2u);
    EXPECT_EQ(standing.page[0].alias, "Second");
    EXPECT_EQ(standing.page[0].value, 80);
    EXPECT_EQ(standing.page[1].rank, 2);
    // Flushed again so that the PageAt::Player pass also starts with an empty cache, since the
    // first pass may have loaded the scripts anew.
    RedisPool(address_).Command({"SCRIPT", "FLUSH"});
  }
}

// A redis-server of the test's own, so it can be restarted under a connected storage.
class PrivateRedis {
 public:
  // A server that fails to start raises nothing here, so callers ask Answers() before they rely on
  // it.
  explicit PrivateRedis(int port) : port_(port) { Start(); }
  ~PrivateRedis() { Stop(); }
  void Start() {
    std::string portText = std::to_string(port_);
    // The empty argument after --save turns snapshots off. With the append-only file off too, a
    // restarted server comes back without its data.
    std::vector<std::string> args = {"redis-server", "--port", portText,    "--bind",   "127.0.0.1", "--save", "",
                                     "--appendonly", "no",     "--logfile", "/dev/null"};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until the spawn call
    // has returned.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "redis-server", nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    // Waits for at most 100 sleeps of 20 ms, about 2 seconds plus the probes, and ends early once
    // PING is answered.
    for (int i = 0; i < 100 && pid_ > 0 && !Answers(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Waiting for the child makes sure it has ended and let go of its port before Start binds the
    // same one again.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  bool Answers() {
    try {
      // The pool is made for this one probe, so it cannot hold a connection from before a restart.
      return RedisPool("127.0.0.1:" + std::to_string(port_)).Command({"PING"}).String() == "PONG";
    } catch (const StorageError&) {
      return false;
    }
  }

 private:
  int port_;
  pid_t pid_ = -1;
};

TEST_F(RedisStorageTest, CallsAfterARedisRestartAreAnsweredOnFreshConnections) {
  // A port nobody listens on: bound, read back and released.
  int sock = socket(AF_INET, SOCK_STREAM, 0);
  // The braces leave sin_port at 0, which lets bind pick a free port; getsockname then writes the
  // chosen one back into address.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(sock, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(sock, reinterpret_cast<sockaddr*>(&address), &size);
  close(sock);
  int port = ntohs(address.sin_port);
  PrivateRedis redis(port);
  if (!redis.Answers()) GTEST_SKIP() << "no redis-server of our own on port " << port;
  RedisStorage storage("127.0.0.1:" + std::to_string(port), prefix_);
  for (int i = 0; i < 8; ++i) storage.SignIn("device-" + std::to_string(i), "P", "token-" + std::to_string(i), 0, 10);
  redis.Stop();
  redis.Start();
  ASSERT_TRUE(redis.Answers());
  // Every pooled connection is stale now; each call reconnects and goes once more.
  for (int i = 0; i < 8; ++i) {
    // The restart emptied the database, so these sign-ins meet a server that does not know the
    // devices. The test asks only that no call throws.
    EXPECT_NO_THROW(storage.SignIn("device-" + std::to_string(i), "P", "again-" + std::to_string(i), 0, 10)) << i;
  }
}

TEST_F(RedisStorageTest, AServerThatCannotBeReachedIsAStorageError) {
  // No method is called on the object, so the constructor itself has to contact the server and
  // throw.
  EXPECT_THROW(RedisStorage("127.0.0.1:1", prefix_), StorageError);
}

}  // namespace
}  // namespace kestrova::services::testing
