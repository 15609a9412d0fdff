#pragma once
// The services' HTTP API without the transport: a request in, a JSON answer out. The HTTP
// server and the fuzz target both drive it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/geo_lookup.h"
#include "services/rate_limiter.h"
#include "services/server_settings.h"
#include "services/storage.h"
#include "services/token_cache.h"

namespace kestrova::services {

struct ApiRequest {
  std::string method;  // "GET", "POST", ...
  std::string path;    // as sent, escapes and all, without the query; routing splits it first
                       // and decodes each segment after, so "%2F" never acts as a slash
  std::map<std::string, std::string> query;
  std::string authorization;  // the Authorization header
  std::string forwardedFor;   // the X-Forwarded-For header
  std::string peer;           // the connection's remote address
  std::string body;
};

struct ApiResponse {
  int status = 200;
  std::string body;           // JSON; errors are {"error": "<short text>"}
  std::int64_t playerId = 0;  // the authenticated player, for the log; 0 when none
  std::string contentType = "application/json";
};

// The wall clock in unix seconds, the Api's clock unless it is given another.
std::int64_t UnixNow();

class RunStore;
class RunVerification;
class WebPages;

class Api {
 public:
  using Clock = std::function<std::int64_t()>;  // unix seconds

  using Segments = std::vector<std::string>;

  // Storage, settings and geo lookup must outlive the Api. Thread-safe. deviceKey keys the
  // stored hashes of device identifiers (the server keeps it in its data folder, or the shared
  // store); without one, a random key lives as long as the Api. Unless runs are off, the Api
  // opens the runs' store and runs `settings.verifiers` verifiers of its own.
  Api(Storage& storage, const ServerSettings& settings, const GeoLookup& geo, Clock clock = {},
      std::string deviceKey = {});
  ~Api();

  // HEAD is answered as GET; the transport leaves the body out.
  ApiResponse Handle(const ApiRequest& request) const;

 private:
  ApiResponse Route(const ApiRequest& request) const;
  ApiResponse SignIn(const ApiRequest& request) const;
  ApiResponse Geo(const ApiRequest& request) const;
  ApiResponse Health() const;
  ApiResponse AuthenticatedCall(const ApiRequest& request, const Segments& path) const;
  ApiResponse PlayerCall(const ApiRequest& request, std::int64_t player, const Segments& rest) const;
  ApiResponse LeaderboardCall(const ApiRequest& request, std::int64_t player, const Segments& rest) const;
  ApiResponse CloudCall(const ApiRequest& request, std::int64_t player, const Segments& rest) const;
  std::string ClientAddress(const ApiRequest& request) const;
  bool AllowSignIn(const std::string& address, std::int64_t now) const;
  // Drops the cached tokens when another server revoked some; asks the store once a second.
  void FollowRevocations(std::int64_t now) const;

  Storage& storage_;
  const ServerSettings& settings_;
  const GeoLookup& geo_;
  Clock clock_;
  std::string deviceKey_;
  std::unique_ptr<TokenCache> tokens_;
  std::unique_ptr<RateLimiter> signIns_;
  mutable std::atomic<std::int64_t> revocationsCheckedAt_{0};
  mutable std::atomic<std::int64_t> revocationVersion_{0};
  std::unique_ptr<RunStore> runStore_;     // none when runs are off
  std::unique_ptr<RunVerification> runs_;  // before the store it uses goes
  std::unique_ptr<WebPages> pages_;
};

}  // namespace kestrova::services
