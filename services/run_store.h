#pragma once
// The runs posted with scores, in the store every server and verifier shares: each player's
// last posted run per board with its verification state, the queue of runs waiting for a
// verifier, and the best verified run (its inputs file), which other players download to race
// against. The queue survives restarts: a run leaves it only with its verdict, and a run taken
// by a verifier that stopped renewing it is taken again by another.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::services {

enum class RunStatus { Pending, Verified, Rejected, Unverifiable };
const char* ToString(RunStatus status);

struct RunPost {
  std::int64_t value = 0;
  RunStatus status = RunStatus::Pending;
  std::string reason;  // why a run was rejected or is unverifiable
  std::int64_t at = 0;
};

struct StoredRun {
  std::int64_t value = 0;
  std::string inputs;
  std::int64_t at = 0;
};

struct RunJob {
  std::string board;
  std::string challenge;
  bool speedBoard = false;  // km/h values; others are hundredths of a second
  std::int64_t player = 0;
  std::int64_t claimed = 0;
  std::string inputs;
  std::int64_t postedAt = 0;
  std::string seq;      // the store's number of the board and player's waiting run
  std::string entry;    // the queue entry a verifier took it from
  std::string version;  // which post of that waiting run this is (a later post replaces the inputs)
};

enum class QueueResult { Queued, Full, PlayerFull };

struct QueueLimits {
  std::size_t total = 256;    // runs waiting, all players together
  std::size_t perPlayer = 3;  // boards with a run waiting, per player
};

class RunStore {
 public:
  virtual ~RunStore() = default;

  virtual void SetPost(const std::string& board, std::int64_t player, const RunPost& post) = 0;
  virtual std::optional<RunPost> Post(const std::string& board, std::int64_t player) = 0;
  // Keeps the run when it is the player's first verified run on the board or beats the kept one.
  virtual void KeepVerified(const std::string& board, std::int64_t player, bool higherIsBetter,
                            const StoredRun& run) = 0;
  virtual std::optional<StoredRun> Verified(const std::string& board, std::int64_t player) = 0;
  // The values of the board's kept verified runs, by player.
  virtual std::map<std::int64_t, std::int64_t> VerifiedValues(const std::string& board) = 0;

  // Queues the run as the player's waiting run of its board (replacing one waiting there) and
  // marks the post pending, in one step.
  virtual QueueResult Enqueue(const RunJob& job, const QueueLimits& limits) = 0;
  // The next run for `worker`, with `seq` and `entry` filled in; a run whose verifier has not
  // renewed it for `staleSeconds` is taken again. `now` is unix seconds.
  virtual std::optional<RunJob> Take(const std::string& worker, std::int64_t now, int staleSeconds) = 0;
  // The worker is still on these runs.
  virtual void Renew(const std::string& worker, const std::vector<RunJob>& jobs, std::int64_t now) = 0;
  // The run's verdict: it leaves the queue, and its post takes the state unless a later post
  // of the player replaced it.
  virtual void Finish(const RunJob& job, const RunPost& post) = 0;
  // A stopping verifier hands the run back, for the next verifier to take at once.
  virtual void Release(const RunJob& job) = 0;
  // Runs waiting or being verified.
  virtual std::size_t QueueSize() = 0;
};

}  // namespace kestrova::services
