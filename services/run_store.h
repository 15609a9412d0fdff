#pragma once
// The runs posted with scores, in a SQLite file of the verifying server: each player's last
// posted run per board with its verification state, and the best verified run (its inputs
// file), which other players download to race against.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kestrova::services {

class SqliteConnection;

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

class RunStore {
 public:
  explicit RunStore(const std::string& path);  // throws StorageError
  ~RunStore();

  void SetPost(const std::string& board, std::int64_t player, const RunPost& post);
  std::optional<RunPost> Post(const std::string& board, std::int64_t player);
  // Keeps the run when it is the player's first verified run on the board or beats the kept one.
  void KeepVerified(const std::string& board, std::int64_t player, bool higherIsBetter, const StoredRun& run);
  std::optional<StoredRun> Verified(const std::string& board, std::int64_t player);
  // The values of the board's kept verified runs, by player.
  std::map<std::int64_t, std::int64_t> VerifiedValues(const std::string& board);

 private:
  std::mutex mutex_;
  std::unique_ptr<SqliteConnection> db_;
};

}  // namespace kestrova::services
