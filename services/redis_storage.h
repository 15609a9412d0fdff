#pragma once
// Storage on Redis, for when one machine is not enough. Leaderboards are sorted sets whose
// members order by (best value, report sequence); each player's alias is a string key, so a
// page reads them all with one MGET; cloud values are one hash per account.
// Each multi-key change runs as one server-side script, so it is atomic.

#include <string>

#include "services/redis_connection.h"
#include "services/storage.h"

namespace kestrova::services {

class RedisStorage final : public Storage {
 public:
  // address is host:port; every key starts with prefix. Throws StorageError when unreachable.
  RedisStorage(const std::string& address, std::string prefix);

  using Storage::ReportScore;
  using Storage::SetCloudValue;
  using Storage::SignIn;
  Player SignIn(const SignInRecord& record) override;
  std::optional<TokenOwner> PlayerForToken(const std::string& tokenHash, std::int64_t now) override;
  void RevokeToken(const std::string& tokenHash, std::int64_t player) override;
  std::size_t PurgeExpiredTokens(std::int64_t now) override;
  std::optional<Player> GetPlayer(std::int64_t id) override;
  void SetAlias(std::int64_t id, const std::string& alias) override;
  void SetHidden(std::int64_t id, bool hidden) override;
  ReportOutcome ReportScore(const std::string& board, ScoreOrder order, std::int64_t player, std::int64_t value,
                            std::int64_t at) override;
  std::vector<RankedScore> Top(const std::string& board, ScoreOrder order, int count) override;
  std::optional<RankedScore> Entry(const std::string& board, ScoreOrder order, std::int64_t player) override;
  std::vector<RankedScore> Page(const std::string& board, ScoreOrder order, std::int64_t firstRank, int count) override;
  Standing EntryAndPage(const std::string& board, ScoreOrder order, std::int64_t player, PageAt at, int count) override;
  CloudValues GetCloudValues(std::int64_t player) override;
  std::size_t CloudValueCount(std::int64_t player) override;
  bool SetCloudValue(std::int64_t player, const std::string& key, const CloudValue& value,
                     std::size_t maxKeys) override;
  void DeleteCloudValues(std::int64_t player) override;
  bool Healthy() override;
  std::optional<std::int64_t> CountSignIn(const std::string& bucket, std::int64_t minute) override;
  std::int64_t RevocationVersion() override;
  std::string DeviceKeyFingerprint(const std::string& proposed) override;
  std::string PlainDeviceKey() override;
  void ForgetPlainDeviceKey() override;

 private:
  std::string Key(const std::string& a, const std::string& b = "", const std::string& c = "") const;
  std::string PlayerKey(std::int64_t id) const { return Key("player:", std::to_string(id)); }
  std::string AliasKey(std::int64_t id) const { return Key("alias:", std::to_string(id)); }
  std::string BoardKey(const std::string& board, const char* part) const { return Key("lb:", board, part); }

  // Fills in the rows' aliases with one MGET.
  void ReadAliases(std::vector<RankedScore>& rows);

  RedisPool pool_;
  std::string prefix_;
};

}  // namespace kestrova::services
