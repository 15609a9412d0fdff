#pragma once
// The one storage interface of the services server. Every call is thread-safe and returns
// only once a write is committed; a backend failure throws StorageError.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace kestrova::services {

struct StorageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class ScoreOrder { HigherIsBetter, LowerIsBetter };

struct Player {
  std::int64_t id = 0;
  std::string alias;
  bool hidden = false;
};

struct RankedScore {
  std::int64_t playerId = 0;
  std::string alias;
  std::int64_t value = 0;
  std::int64_t rank = 0;        // among entries others can see; 1 = best
  std::int64_t reportedAt = 0;  // unix seconds of the best's report; Top and Page fill it, 0 when unknown
};

struct TokenOwner {
  std::int64_t playerId = 0;
  std::int64_t expiresAt = 0;  // unix seconds
};

struct ReportOutcome {
  std::int64_t best = 0;  // the player's best after this report
  bool improved = false;  // this report became the best
};

// The player's entry and a page of visible entries, as the leaderboard views show them.
struct Standing {
  std::optional<RankedScore> entry;
  std::vector<RankedScore> page;
};

enum class PageAt { Top, Player };

struct SignInRecord {
  std::string deviceHash;        // keyed hash of the device identifier
  std::string legacyDeviceHash;  // the plain hash earlier servers kept; an account found by it moves to deviceHash
  std::string newAlias;          // for an account created by this sign-in
  std::string tokenHash;
  std::int64_t now = 0;  // unix seconds
  std::int64_t expiresAt = 0;
  int keepTokens = 0;  // the account keeps its newest tokens up to this many, this one included; 0 keeps all
};

using CloudValue = std::variant<std::string, std::int64_t, double>;
using CloudValues = std::map<std::string, CloudValue>;

class Storage {
 public:
  virtual ~Storage() = default;

  // Finds the account of a device, creating it with `newAlias` on first sign-in, keeps the
  // token hash until `expiresAt`, forgets the account's tokens that expired before `now` and
  // those beyond the newest `keepTokens`.
  virtual Player SignIn(const SignInRecord& record) = 0;
  Player SignIn(const std::string& deviceHash, const std::string& newAlias, const std::string& tokenHash,
                std::int64_t now, std::int64_t expiresAt) {
    return SignIn(SignInRecord{deviceHash, "", newAlias, tokenHash, now, expiresAt, 0});
  }
  virtual std::optional<TokenOwner> PlayerForToken(const std::string& tokenHash, std::int64_t now) = 0;
  // Ends one token of the player at once (signing out).
  virtual void RevokeToken(const std::string& tokenHash, std::int64_t player) = 0;
  // Deletes every token that expired before `now`; returns how many went.
  virtual std::size_t PurgeExpiredTokens(std::int64_t now) = 0;
  virtual std::optional<Player> GetPlayer(std::int64_t id) = 0;
  virtual void SetAlias(std::int64_t id, const std::string& alias) = 0;
  virtual void SetHidden(std::int64_t id, bool hidden) = 0;

  // Keeps the player's best and when (`at`, unix seconds) it came; an equal report keeps the
  // earlier one (and its rank).
  virtual ReportOutcome ReportScore(const std::string& board, ScoreOrder order, std::int64_t player, std::int64_t value,
                                    std::int64_t at) = 0;
  ReportOutcome ReportScore(const std::string& board, ScoreOrder order, std::int64_t player, std::int64_t value) {
    return ReportScore(board, order, player, value, 0);
  }
  virtual std::vector<RankedScore> Top(const std::string& board, ScoreOrder order, int count) = 0;
  // The player's own entry, ranked as if visible, even when hidden.
  virtual std::optional<RankedScore> Entry(const std::string& board, ScoreOrder order, std::int64_t player) = 0;
  // Visible entries from rank `firstRank` on.
  virtual std::vector<RankedScore> Page(const std::string& board, ScoreOrder order, std::int64_t firstRank,
                                        int count) = 0;
  // Entry and, with it, the first `count` visible entries or the `count` centred on the
  // player's rank (none when the player has no entry). One call, so a backend across the
  // network can answer it in fewer round trips than the separate calls.
  virtual Standing EntryAndPage(const std::string& board, ScoreOrder order, std::int64_t player, PageAt at, int count);

  virtual CloudValues GetCloudValues(std::int64_t player) = 0;
  virtual std::size_t CloudValueCount(std::int64_t player) = 0;
  // Stores the value unless the key is new and the player already has `maxKeys` keys; the
  // count is checked inside the write, so concurrent new keys cannot pass the limit together.
  virtual bool SetCloudValue(std::int64_t player, const std::string& key, const CloudValue& value,
                             std::size_t maxKeys) = 0;
  void SetCloudValue(std::int64_t player, const std::string& key, const CloudValue& value) {
    SetCloudValue(player, key, value, SIZE_MAX);
  }
  virtual void DeleteCloudValues(std::int64_t player) = 0;

  // A cheap round trip for the health endpoint.
  virtual bool Healthy() = 0;

  // What servers sharing the store must agree on. A store only one server uses answers these
  // without a round trip, and the server keeps them itself.
  //
  // Counts a sign-in from the client bucket (see ClientBucket) in the minute; the count so far,
  // this one included, or none when the server counts itself.
  virtual std::optional<std::int64_t> CountSignIn(const std::string& bucket, std::int64_t minute);
  // Moves on whenever a token is signed out or retired, so servers drop the tokens they cached.
  virtual std::int64_t RevocationVersion();
  // Servers sharing the store must hash devices under one key, which the store never holds:
  // it keeps the key's fingerprint, `proposed` unless one was kept first, and answers it.
  virtual std::string DeviceKeyFingerprint(const std::string& proposed);
  // The device key earlier servers kept in the store in the clear, or "" when none is left.
  virtual std::string PlainDeviceKey();
  // Deletes that plain key, once it is kept elsewhere.
  virtual void ForgetPlainDeviceKey();
};

}  // namespace kestrova::services
