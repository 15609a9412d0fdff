// The real server under faults: killed or stopped in the middle of a stream of score posts.

#include <atomic>
#include <thread>

#include "server_process.h"

namespace kestrova::services::testing {
namespace {

using nlohmann::json;

class ServerProcessTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    settings_.leaderboards = {{"Speed_BE", ScoreOrder::HigherIsBetter}};
    UseBackend(GetParam(), folder_, settings_);
    settings_.deviceKeyFile = folder_.File("device.key");  // on Redis every start needs it
    settings_.createDeviceKey = true;
  }

  // lastAccepted is written by the poster's own thread and read only after the join, so it needs
  // no lock.
  struct Poster {
    std::string token;
    std::int64_t lastAccepted = 0;
  };

  // Each poster signs in, then posts 1, 2, 3, ... until an answer fails. Returns the posters
  // once `stop` has run and every stream has ended.
  std::vector<Poster> PostUntil(int port, const std::function<void()>& stop) {
    // Sized once, before the threads start: they hold references to the elements, which a
    // reallocation would leave dangling.
    std::vector<Poster> posters(4);
    for (std::size_t i = 0; i < posters.size(); ++i) {
      httplib::Client client("127.0.0.1", port);
      auto res = client.Post("/v1/sign-in", json{{"device", "poster-" + std::to_string(i)}}.dump(), "application/json");
      EXPECT_TRUE(res && res->status == 200);
      if (res) posters[i].token = json::parse(res->body)["token"];
    }
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (auto& poster : posters) {
      threads.emplace_back([&poster, &accepted, port] {
        httplib::Client client("127.0.0.1", port);
        // Bounds the wait for an answer that never comes, so that the join below can finish after
        // a kill.
        client.set_read_timeout(5, 0);
        httplib::Headers auth = {{"Authorization", "Bearer " + poster.token}};
        for (std::int64_t value = 1; value < 1'000'000; ++value) {
          auto res =
              client.Post("/v1/leaderboards/Speed_BE/scores", auth, json{{"value", value}}.dump(), "application/json");
          // The values rise and the board ranks higher as better, so each post improves on the
          // last and should be accepted. Any other answer ends the stream.
          if (!res || res->status != 200 || json::parse(res->body)["accepted"] != true) return;
          poster.lastAccepted = value;
          ++accepted;
        }
      });
    }
    while (accepted < 200) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // By now 200 posts have been accepted over the four streams together, so the stop lands while
    // they are still posting.
    stop();
    for (auto& thread : threads) thread.join();
    return posters;
  }

  void ExpectEveryAcceptedPostPresent(const std::vector<Poster>& posters) {
    // Same settings and folder, hence the same store and device key. The caller must have reaped
    // the first server, or two would run on one store.
    ServerProcess restarted(settings_, folder_);
    ASSERT_GT(restarted.Port(), 0);
    httplib::Client client("127.0.0.1", restarted.Port());
    for (const auto& poster : posters) {
      EXPECT_GT(poster.lastAccepted, 0);
      auto res = client.Get("/v1/leaderboards/Speed_BE/me", {{"Authorization", "Bearer " + poster.token}});
      ASSERT_TRUE(res && res->status == 200);
      // At least, not equal: a post can be stored and its answer lost in the stop. If 57 was the
      // last accepted, 58 is fine, while 56 means that an accepted write was lost.
      EXPECT_GE(json::parse(res->body)["player"]["value"].get<std::int64_t>(), poster.lastAccepted);
    }
  }

  TempFolder folder_;
  ServerSettings settings_;
};

TEST_P(ServerProcessTest, EveryAcceptedPostSurvivesAKill) {
  ServerProcess server(settings_, folder_);
  ASSERT_GT(server.Port(), 0);
  auto posters = PostUntil(server.Port(), [&] { server.Signal(SIGKILL); });
  // -1 shows that the signal ended the process; it did not exit by itself.
  EXPECT_EQ(server.Wait(), -1);
  ExpectEveryAcceptedPostPresent(posters);
}

TEST_P(ServerProcessTest, TerminationFinishesAnsweredWritesAndExitsCleanly) {
  ServerProcess server(settings_, folder_);
  ASSERT_GT(server.Port(), 0);
  auto posters = PostUntil(server.Port(), [&] { server.Signal(SIGTERM); });
  // 0 requires a normal exit: a process that SIGTERM simply killed would give -1.
  EXPECT_EQ(server.Wait(), 0);
  ExpectEveryAcceptedPostPresent(posters);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerProcessTest, ::testing::Values("sqlite", "redis"), BackendName);

}  // namespace
}  // namespace kestrova::services::testing
