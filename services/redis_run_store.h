#pragma once
// The runs in Redis, shared by every server and verifier on it. The queue is a stream read by
// one consumer group, so each waiting run goes to one verifier, whichever machine it is on;
// a run whose verifier stopped renewing its claim is claimed again by another. The stream
// holds one run per player at a time, so players take turns. The run itself (its inputs) is
// a hash of its own, named by its sequence number; a newer post of the same board and player
// replaces its inputs in place.

#include "services/redis_connection.h"
#include "services/run_store.h"

namespace kestrova::services {

class RedisRunStore final : public RunStore {
 public:
  // Throws StorageError when Redis cannot be reached.
  RedisRunStore(const std::string& address, std::string prefix);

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
  std::string Key(const std::string& a, const std::string& b = "") const { return prefix_ + a + b; }
  // The run of a stream entry, or none when a newer post or a verdict took it away.
  std::optional<RunJob> Load(const RedisReply& entry);

  RedisPool pool_;
  std::string prefix_;
};

}  // namespace kestrova::services
