#pragma once
// The runs in a SQLite file of their own beside the services database. Several processes on
// one machine may share it (verifiers started with `verify`); the file's locks order them.

#include <mutex>

#include "services/run_store.h"

namespace kestrova::services {

class SqliteConnection;

class SqliteRunStore final : public RunStore {
 public:
  explicit SqliteRunStore(const std::string& path);  // throws StorageError
  ~SqliteRunStore() override;

  void SetPost(const std::string& board, std::int64_t player, const RunPost& post) override;
  std::optional<RunPost> Post(const std::string& board, std::int64_t player) override;
  void KeepVerified(const std::string& board, std::int64_t player, bool higherIsBetter, const StoredRun& run) override;
  std::optional<StoredRun> Verified(const std::string& board, std::int64_t player) override;
  std::map<std::int64_t, std::int64_t> VerifiedValues(const std::string& board) override;
  QueueResult Enqueue(const RunJob& job, const QueueLimits& limits) override;
  std::optional<RunJob> Take(const std::string& worker, std::int64_t now, int staleSeconds) override;
  void Renew(const std::string& worker, const std::vector<RunJob>& jobs, std::int64_t now) override;
  void Finish(const RunJob& job, const RunPost& post) override;
  void Release(const RunJob& job) override;
  std::size_t QueueSize() override;

 private:
  void WritePost(const std::string& board, std::int64_t player, const RunPost& post);

  std::mutex mutex_;
  std::unique_ptr<SqliteConnection> db_;
};

}  // namespace kestrova::services
