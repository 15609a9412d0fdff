#pragma once
// Storage in one SQLite file (WAL). Writes go through one writer thread that commits them in
// groups: every caller waits until the transaction holding its write is committed. Reads use
// a pool of reader connections, so they never wait behind a commit.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "services/sqlite_connection.h"
#include "services/storage.h"

namespace kestrova::services {

class SqliteStorage final : public Storage {
 public:
  // Opens (or creates) the file. Throws StorageError when it cannot.
  explicit SqliteStorage(const std::string& path);
  ~SqliteStorage() override;  // commits what is queued, then closes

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
  CloudValues GetCloudValues(std::int64_t player) override;
  std::size_t CloudValueCount(std::int64_t player) override;
  bool SetCloudValue(std::int64_t player, const std::string& key, const CloudValue& value,
                     std::size_t maxKeys) override;
  void DeleteCloudValues(std::int64_t player) override;
  bool Healthy() override;

 private:
  struct Job {
    std::function<void(SqliteConnection&)> work;
    std::function<void(std::exception_ptr)> fail;
    std::function<void()> done;
  };

  template <typename Result>
  Result Write(std::function<Result(SqliteConnection&)> work);
  template <typename Result>
  Result Read(const std::function<Result(SqliteConnection&)>& work);
  void RunWriter();
  void CommitGroup(std::vector<Job>& group);

  std::string path_;
  std::unique_ptr<SqliteConnection> writer_;
  std::int64_t nextSeq_ = 1;
  std::int64_t nextTokenSeq_ = 1;  // orders an account's tokens, newest highest

  std::mutex queueMutex_;
  std::condition_variable queueWake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::thread writerThread_;

  std::mutex readersMutex_;
  std::vector<std::unique_ptr<SqliteConnection>> readers_;
};

}  // namespace kestrova::services
