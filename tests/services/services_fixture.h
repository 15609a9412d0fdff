/*
 * Gives storage and API tests a temporary folder, settings for one backend and the storage built
 * from them. The order matters: UseBackend fills the settings, MakeStorage reads them, and
 * ApiFixture then builds its Api on the result. Call makes a request by hand and parses the
 * answer, so no socket is involved. Time in the fixture comes from now_, which a test may move to
 * make time pass.
 */
#pragma once
// Runs a test against each storage backend: a fresh SQLite file, and the private Redis of
// scripts/test under a key prefix of its own.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "services/api.h"
#include "services/redis_storage.h"
#include "services/sqlite_storage.h"

namespace kestrova::services::testing {

// The process id keeps test processes running side by side apart, and the counter does the same
// for calls within one process. The random number helps when a process id comes round again.
inline std::string UniqueName() {
  static std::atomic<int> counter{0};
  std::random_device random;
  return std::to_string(::getpid()) + "-" + std::to_string(random()) + "-" + std::to_string(counter++);
}

// A folder removed with the object.
class TempFolder {
 public:
  TempFolder() : path_(std::filesystem::temp_directory_path() / ("kestrova-services-" + UniqueName())) {
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // With an error_code a failed removal is ignored; the throwing overload would end the process
    // from inside a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Fills in the settings of a backend; skips the test when Redis is wanted but not given.
inline void UseBackend(const std::string& backend, const TempFolder& folder, ServerSettings& settings) {
  settings.storage = backend;
  settings.database = folder.File("services.db");
  if (backend == "redis") {
    const char* address = std::getenv("KESTROVA_TEST_REDIS");
    if (!address || !*address) GTEST_SKIP() << "KESTROVA_TEST_REDIS is not set";
    settings.redis = address;
    settings.redisPrefix = "test:" + UniqueName() + ":";
  }
}

// Any name other than "redis" gives SQLite.
inline std::unique_ptr<Storage> MakeStorage(const ServerSettings& settings) {
  if (settings.storage == "redis") return std::make_unique<RedisStorage>(settings.redis, settings.redisPrefix);
  return std::make_unique<SqliteStorage>(settings.database);
}

struct Answer {
  int status = 0;
  nlohmann::json body;
};

// The API with its storage, driven without a network.
class ApiFixture : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    settings_.leaderboards = {{"Race_BE", ScoreOrder::LowerIsBetter}, {"Speed_BE", ScoreOrder::HigherIsBetter}};
    settings_.trustedProxies = {"10.1.1.1"};
    UseBackend(GetParam(), folder_, settings_);
    // GTEST_SKIP leaves only UseBackend, not its caller, so without this check the set-up would go
    // on to build a Redis storage with no address filled in.
    if (IsSkipped()) return;
    storage_ = MakeStorage(settings_);
    api_ = std::make_unique<Api>(*storage_, settings_, geo_, [this] { return now_; });
  }

  Answer Call(const std::string& method, const std::string& path, const std::string& body = "",
              const std::string& token = "", std::map<std::string, std::string> query = {}) {
    ApiRequest request;
    request.method = method;
    request.path = path;
    request.body = body;
    request.query = std::move(query);
    request.peer = "127.0.0.1";
    if (!token.empty()) request.authorization = "Bearer " + token;
    ApiResponse response = api_->Handle(request);
    // parse throws on a body that is not JSON, so HTML pages cannot be fetched through Call.
    return {response.status, nlohmann::json::parse(response.body)};
  }

  // Signs a device in and returns its token.
  std::string SignIn(const std::string& device) {
    auto answer = Call("POST", "/v1/sign-in", nlohmann::json{{"device", device}}.dump());
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.body.value("token", "");
  }

  Answer Report(const std::string& token, const std::string& board, const nlohmann::json& value) {
    return Call("POST", "/v1/leaderboards/" + board + "/scores", nlohmann::json{{"value", value}}.dump(), token);
  }

  // Members are destroyed in reverse order: api_ goes before the storage_ it was built on, and
  // folder_ goes after both, once nothing uses the database file in it.
  TempFolder folder_;
  ServerSettings settings_;
  GeoLookup geo_{"/usr/share/GeoIP/GeoIP.dat", "/usr/share/GeoIP/GeoIPv6.dat"};
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<Api> api_;
  std::int64_t now_ = 1'800'000'000;
};

inline std::string BackendName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace kestrova::services::testing
