/*
 * Answers the services' HTTP requests without touching the transport. Handle limits the body size
 * and turns storage failures into 503, then Route picks a handler from the path. Health, geo,
 * sign-in and the web pages are reached without a bearer token check here; the remaining /v1 calls
 * pass through AuthenticatedCall, which finds the player for the token and hands on the rest of
 * the path. Tokens are looked up by hash, first in a cache and then in storage, so whatever
 * revokes tokens must also clear them from the cache.
 */
#include "services/api.h"

#include <algorithm>
#include <chrono>

#include "services/api_replies.h"
#include "services/request_checks.h"
#include "services/run_verification.h"
#include "services/secrets.h"
#include "services/storage_factory.h"
#include "services/unicode_text.h"
#include "services/url_coding.h"
#include "services/web_pages.h"

namespace kestrova::services {
namespace {

using nlohmann::json;

// Strips spaces and tabs only. Text that is all blanks is emptied by the first erase, and the
// second then has nothing to remove.
std::string Trim(std::string text) {
  auto notSpace = [](unsigned char c) { return c != ' ' && c != '\t'; };
  text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
  text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
  return text;
}

// The id goes out as a string, so a client that keeps JSON numbers as doubles does not round ids
// above 2^53.
json PlayerJson(const Player& player) {
  return {{"id", std::to_string(player.id)}, {"alias", player.alias}, {"hidden", player.hidden}};
}

}  // namespace

std::int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Members are built in the order the header declares them, and later ones use earlier ones: runs_
// needs clock_ and the open store, and pages_ takes the runs_ pointer, which is null when runs are
// off. Keep that order when adding members.
Api::Api(Storage& storage, const ServerSettings& settings, const GeoLookup& geo, Clock clock, std::string deviceKey)
    : storage_(storage),
      settings_(settings),
      geo_(geo),
      clock_(clock ? std::move(clock) : Clock(UnixNow)),
      deviceKey_(deviceKey.empty() ? NewToken() : std::move(deviceKey)),
      tokens_(std::make_unique<TokenCache>(settings.tokenCacheSeconds)),
      signIns_(std::make_unique<RateLimiter>(settings.signInsPerMinute)),
      runStore_(settings.verifyRuns == "off" ? nullptr : OpenRunStore(settings)),
      runs_(runStore_ ? std::make_unique<RunVerification>(storage, *runStore_, settings, clock_, settings.verifiers)
                      : nullptr),
      pages_(std::make_unique<WebPages>(storage, settings, clock_, runs_.get())) {
  // The starting point for FollowRevocations, which clears the cache when the store's version
  // differs from this one.
  revocationVersion_ = storage_.RevocationVersion();
}

// Defined here because the header only forward-declares the run and page classes, and unique_ptr
// needs the complete types to delete them.
Api::~Api() = default;

ApiResponse Api::Handle(const ApiRequest& request) const {
  // Only a score post may be larger: it may carry its run.
  const bool scorePost = request.method == "POST" && request.path.rfind("/v1/leaderboards/", 0) == 0 &&
                         request.path.size() > 7 && request.path.compare(request.path.size() - 7, 7, "/scores") == 0;
  // Checked before routing and before any token is looked at, so an oversized body is never
  // parsed. A body of exactly the limit passes.
  if (request.body.size() > (scorePost ? BodyLimit(settings_) : settings_.maxBodyBytes))
    return Error(413, "body too large");
  try {
    if (request.method != "HEAD") return Route(request);
    ApiRequest get = request;
    get.method = "GET";
    return Route(get);
  } catch (const StorageError&) {
    return Error(503, "storage unavailable");
  }
}

// The order matters: sign-in must be matched before the token check, since its caller has no token
// yet. A sign-out that is a POST falls through to AuthenticatedCall, while other methods get 405
// here.
ApiResponse Api::Route(const ApiRequest& request) const {
  auto segments = SplitPath(request.path);
  if (!segments) return Error(400, "malformed path");
  const Segments& path = *segments;
  const bool get = request.method == "GET";
  const bool post = request.method == "POST";
  if (path == Segments{"health"}) return get ? Health() : Error(405, "method not allowed");
  if (path == Segments{"geo"}) return get ? Geo(request) : Error(405, "method not allowed");
  if (path == Segments{"v1", "sign-in"}) return post ? SignIn(request) : Error(405, "method not allowed");
  if (path == Segments{"v1", "sign-out"} && !post) return Error(405, "method not allowed");
  if (path == Segments{""} || path[0] == "leaderboards") return pages_->Handle(request, path);
  // AuthenticatedCall reads path[1] and skips two segments, and relies on this size check.
  if (path.size() < 2 || path[0] != "v1") return Error(404, "not found");
  return AuthenticatedCall(request, path);
}

// Only the storage decides between 200 and 503; a missing geo database is reported but does not
// make the service unhealthy.
ApiResponse Api::Health() const {
  if (!storage_.Healthy()) return Reply(503, {{"status", "storage unavailable"}});
  return Reply(200, {{"status", "ok"}, {"storage", settings_.storage}, {"geo", geo_.Available()}});
}

// With proxies P1 and P2, peer P1 and the header "X, C, P2", the walk passes P2 and stops at C; X
// is never read. If every hop is a proxy, the leftmost one is returned. Addresses are compared as
// exact text.
std::string Api::ClientAddress(const ApiRequest& request) const {
  const auto& proxies = settings_.trustedProxies;
  auto trusted = [&](const std::string& address) {
    return std::find(proxies.begin(), proxies.end(), address) != proxies.end();
  };
  // The header counts only when the connection itself comes from a listed proxy; otherwise the
  // peer is the client.
  if (request.forwardedFor.empty() || !trusted(request.peer)) return request.peer;
  // Walk from the nearest hop outwards; the first address that is not one of our proxies
  // is the client. Anything further left was written by the client and proves nothing.
  std::string client = request.peer;
  std::string list = request.forwardedFor;
  while (!list.empty()) {
    auto comma = list.rfind(',');
    std::string hop = Trim(comma == std::string::npos ? list : list.substr(comma + 1));
    list = comma == std::string::npos ? "" : list.substr(0, comma);
    if (hop.empty()) break;
    client = hop;
    if (!trusted(hop)) break;
  }
  return client;
}

// An unknown country is still a 200; the caller has to read "status" in the body.
ApiResponse Api::Geo(const ApiRequest& request) const {
  std::string address = ClientAddress(request);
  auto code = geo_.CountryCode(address);
  if (!code) return Reply(200, {{"status", "unknown"}, {"countryCode", ""}, {"query", address}});
  return Reply(200, {{"status", "success"}, {"countryCode", *code}, {"query", address}});
}

ApiResponse Api::SignIn(const ApiRequest& request) const {
  auto body = ParseObject(request.body);
  if (body.error) return *body.error;
  auto device = body.json.find("device");
  if (device == body.json.end() || !device->is_string()) return Error(400, "\"device\" must be a string");
  // A reference into body.json, so body must stay alive and unchanged until the record is built.
  const auto& id = device->get_ref<const std::string&>();
  if (id.empty() || id.size() > kMaxDeviceBytes) return Error(400, "\"device\" must be 1..256 bytes");
  std::int64_t now = clock_();
  // Comes after the body checks, so malformed requests do not use up the address's allowance, and
  // before any token or account work.
  if (!AllowSignIn(ClientAddress(request), now)) return Error(429, "too many sign-ins; try again in a minute");
  std::string token = NewToken();
  // Widened to 64 bits before multiplying: 30 days give 2,592,000 seconds, but from 24,856 days on
  // the product would overflow a 32-bit int.
  std::int64_t expires = now + std::int64_t{settings_.tokenDays} * 24 * 3600;
  // The record carries the token and the device identifier only as hashes; the plain token leaves
  // in the reply alone. Values are matched by position, and now and expires share a type, so
  // swapping them would still compile.
  SignInRecord record{KeyedHash(deviceKey_, "device:" + id),
                      HashSecret("device:" + id),
                      "Player" + std::to_string(RandomAliasNumber()),
                      HashSecret(token),
                      now,
                      expires,
                      settings_.tokensPerDevice};
  Player player = storage_.SignIn(record);
  // The sign-in may have retired the account's oldest tokens.
  tokens_->ForgetPlayer(player.id);
  return Reply(200, {{"token", token}, {"expires", expires}, {"player", PlayerJson(player)}}, player.id);
}

// Prefers the count kept in storage and uses this process's own limiter when storage gives none.
// now / 60 numbers the minute: seconds 120 to 179 all fall in minute 2.
bool Api::AllowSignIn(const std::string& address, std::int64_t now) const {
  if (auto count = storage_.CountSignIn(ClientBucket(address), now / 60)) return *count <= settings_.signInsPerMinute;
  return signIns_->Allow(address, now);
}

void Api::FollowRevocations(std::int64_t now) const {
  std::int64_t checked = revocationsCheckedAt_.load();
  // Of several threads arriving in a new second, the one whose exchange succeeds asks the store;
  // the others go on at once without waiting for it.
  if (checked == now || !revocationsCheckedAt_.compare_exchange_strong(checked, now)) return;
  std::int64_t version = storage_.RevocationVersion();
  // The exchange stores the new version and returns the old. Going from 7 to 8 clears the cache
  // once; the next check finds 8 on both sides and leaves it alone.
  if (revocationVersion_.exchange(version) != version) tokens_->Clear();
}

ApiResponse Api::AuthenticatedCall(const ApiRequest& request, const Segments& path) const {
  std::string token = BearerToken(request.authorization);
  if (token.empty()) return Error(401, "missing token");
  std::string hash = HashSecret(token);
  std::int64_t now = clock_();
  // Must run before the cache lookup, or a token revoked through another server could still be
  // found there.
  FollowRevocations(now);
  auto player = tokens_->Find(hash, now);
  if (!player) {
    auto owner = storage_.PlayerForToken(hash, now);
    if (!owner) return Error(401, "invalid or expired token");
    tokens_->Remember(hash, *owner, now);
    player = owner->playerId;
  }
  // Drops "v1" and the area name: /v1/player/alias leaves just "alias".
  Segments rest(path.begin() + 2, path.end());
  if (path[1] == "leaderboards") return LeaderboardCall(request, *player, rest);
  if (path[1] == "cloud") return CloudCall(request, *player, rest);
  if (path[1] == "player") return PlayerCall(request, *player, rest);
  if (path[1] == "sign-out" && rest.empty()) {
    // Storage first, then the cache. The other way round, a parallel request could read the still
    // valid token from storage and cache it again just before it is revoked.
    storage_.RevokeToken(hash, *player);
    tokens_->Forget(hash);
    return Reply(200, {{"signedOut", true}}, *player);
  }
  return Error(404, "not found", *player);
}

// A wrong method on a known path gets 404 here, not 405. The token may come from the cache, so the
// player can be gone from storage by now; that is answered 401.
ApiResponse Api::PlayerCall(const ApiRequest& request, std::int64_t player, const Segments& rest) const {
  if (rest.empty() && request.method == "GET") {
    auto record = storage_.GetPlayer(player);
    if (!record) return Error(401, "invalid or expired token");
    return Reply(200, PlayerJson(*record), player);
  }
  if (request.method != "POST" || rest.size() != 1 || (rest[0] != "alias" && rest[0] != "hidden"))
    return Error(404, "not found", player);
  auto body = ParseObject(request.body);
  if (body.error) return *body.error;
  if (rest[0] == "alias") {
    auto alias = body.json.find("alias");
    if (alias == body.json.end() || !alias->is_string()) return Error(400, "\"alias\" must be a string", player);
    // Stored composed, so the same name typed on two keyboards is one name.
    std::string normal = ToNfc(alias->get_ref<const std::string&>());
    // Checks the composed form, the one that is stored, because composing can change the length.
    // An empty result means the alias is acceptable.
    if (auto problem = CheckAlias(normal); !problem.empty()) return Error(400, problem, player);
    storage_.SetAlias(player, normal);
  } else {
    auto hidden = body.json.find("hidden");
    if (hidden == body.json.end() || !hidden->is_boolean())
      return Error(400, "\"hidden\" must be true or false", player);
    storage_.SetHidden(player, hidden->get<bool>());
  }
  // Read back after the write, so the answer shows what storage now holds and not what was sent.
  auto record = storage_.GetPlayer(player);
  if (!record) return Error(401, "invalid or expired token");
  return Reply(200, PlayerJson(*record), player);
}

}  // namespace kestrova::services
