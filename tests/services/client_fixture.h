/*
 * Connects a client's session, services, leaderboards and cloud store to a server started in the
 * test process. Results come back through the main-thread queue, so a test starts an operation and
 * then calls RunUntil, which drains that queue until the callback has stored its answer. SetUp
 * starts a new server for each test on the backend named by the parameter.
 */
#pragma once
// The game's services client against a real server in the test process, over libcurl.

#include <chrono>
#include <functional>
#include <thread>

#include "in_process_server.h"
#include "platform/backends/curl/curl_web_client.h"
#include "platform/backends/services/online_cloud_store.h"
#include "platform/backends/services/online_game_services.h"
#include "platform/backends/services/online_leaderboards.h"
#include "platform/log.h"
#include "platform/threads/main_thread.h"

namespace kestrova::services::testing {

class MemoryTokenStore final : public TokenStore {
 public:
  std::string Load() override { return token; }
  void Save(const std::string& value) override { token = value; }
  void Clear() override { token.clear(); }
  std::string token;
};

// Drains the main-thread queue until `done` holds, for at most `seconds`.
inline bool RunUntil(const std::function<bool()>& done, double seconds = 10.0) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is checked before the clock, so one that already holds succeeds without draining
  // or sleeping.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MainThread::RunPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A client's three services on one session.
struct Client {
  Client(const std::string& url, WebClient& web, TokenStore& tokens, const std::string& device, SignInRetry retry = {})
      : session(url, web, tokens, device), services(session, retry), leaderboards(services), cloud(services, 0.05) {}

  // Signs in and returns the error text ("" on success).
  std::string SignIn() {
    std::optional<std::string> result;
    services.SignIn([&](const std::string& error) { result = error; });
    EXPECT_TRUE(RunUntil([&] { return result.has_value(); }));
    return result.value_or("no answer");
  }

  // Members are built in this order and destroyed in reverse: services takes the session, and
  // leaderboards and cloud take services.
  ServicesSession session;
  OnlineGameServices services;
  OnlineLeaderboards leaderboards;
  OnlineCloudStore cloud;
};

class ClientTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // Callbacks left in the queue by an earlier test could refer to locals that are gone.
    MainThread::Clear();
    settings_.port = 0;
    settings_.leaderboards = {{"Race_BE", ScoreOrder::LowerIsBetter}, {"Speed_BE", ScoreOrder::HigherIsBetter}};
    UseBackend(GetParam(), folder_, settings_);
    // A skip inside UseBackend leaves only that function, so SetUp has to check for it before
    // starting a server.
    if (IsSkipped()) return;
    server_ = std::make_unique<InProcessServer>(settings_);
    ASSERT_TRUE(server_->Running());
  }
  void TearDown() override { MainThread::Clear(); }

  TempFolder folder_;
  ServerSettings settings_;
  std::unique_ptr<InProcessServer> server_;
  CurlWebClient web_;
};

}  // namespace kestrova::services::testing
