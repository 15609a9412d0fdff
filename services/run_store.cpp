/*
 * Keeps two SQLite tables keyed by board and player: the last post with its status, and the best
 * verified run with its inputs. SetPost overwrites unconditionally, while KeepVerified compares
 * with the stored value before it writes. The public methods share one connection and hold the
 * same mutex for their whole length, so they must not call each other: the mutex is not recursive.
 */
#include "services/run_store.h"

#include "services/sqlite_connection.h"
#include "services/storage.h"

namespace kestrova::services {
namespace {

const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS run_posts(
  board TEXT NOT NULL, player INTEGER NOT NULL, value INTEGER NOT NULL, status INTEGER NOT NULL,
  reason TEXT NOT NULL, at INTEGER NOT NULL, PRIMARY KEY(board, player)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS verified_runs(
  board TEXT NOT NULL, player INTEGER NOT NULL, value INTEGER NOT NULL, inputs BLOB NOT NULL,
  at INTEGER NOT NULL, PRIMARY KEY(board, player));
)sql";

}  // namespace

const char* ToString(RunStatus status) {
  switch (status) {
    case RunStatus::Pending: return "pending";
    case RunStatus::Verified: return "verified";
    case RunStatus::Rejected: return "rejected";
    case RunStatus::Unverifiable: return "unverifiable";
  }
  // Reached only by a value outside the enumerators, which a cast can produce.
  return "pending";
}

RunStore::RunStore(const std::string& path) : db_(std::make_unique<SqliteConnection>(path)) {
  db_->Execute("PRAGMA journal_mode=WAL");
  db_->Execute("PRAGMA synchronous=FULL");
  db_->Execute(kSchema);
}

// Defined here because the header only forward-declares SqliteConnection, and unique_ptr needs the
// complete type to delete it.
RunStore::~RunStore() = default;

void RunStore::SetPost(const std::string& board, std::int64_t player, const RunPost& post) {
  std::lock_guard lock(mutex_);
  db_->Prepare(
         "INSERT OR REPLACE INTO run_posts(board, player, value, status, reason, at) VALUES(?1, ?2, ?3, ?4, ?5, ?6)")
      .Bind(1, board)
      .Bind(2, player)
      .Bind(3, post.value)
      .Bind(4, static_cast<std::int64_t>(post.status))
      .Bind(5, post.reason)
      .Bind(6, post.at)
      .Run();
}

std::optional<RunPost> RunStore::Post(const std::string& board, std::int64_t player) {
  std::lock_guard lock(mutex_);
  auto row = db_->Prepare("SELECT value, status, reason, at FROM run_posts WHERE board = ?1 AND player = ?2");
  row.Bind(1, board).Bind(2, player);
  if (!row.Step()) return std::nullopt;
  std::int64_t status = row.Int(1);
  // The range check comes before the cast, and Unverifiable must stay the last enumerator for it
  // to hold.
  if (status < 0 || status > static_cast<std::int64_t>(RunStatus::Unverifiable))
    throw StorageError("runs: unknown run status");
  return RunPost{row.Int(0), static_cast<RunStatus>(status), row.Text(2), row.Int(3)};
}

void RunStore::KeepVerified(const std::string& board, std::int64_t player, bool higherIsBetter, const StoredRun& run) {
  // One lock covers both the comparison and the write. Otherwise two verifier threads could
  // compare with the same old value, and the worse run could land last.
  std::lock_guard lock(mutex_);
  auto kept = db_->Prepare("SELECT value FROM verified_runs WHERE board = ?1 AND player = ?2");
  kept.Bind(1, board).Bind(2, player);
  if (kept.Step()) {
    // The value is read before Reset, which gives up the current row.
    std::int64_t best = kept.Int(0);
    kept.Reset();
    // A tie keeps the older run: with lower values better and 6000 kept, 6000 and 6100 return here
    // and 5999 replaces it.
    if (higherIsBetter ? run.value <= best : run.value >= best) return;
  }
  db_->Prepare("INSERT OR REPLACE INTO verified_runs(board, player, value, inputs, at) VALUES(?1, ?2, ?3, ?4, ?5)")
      .Bind(1, board)
      .Bind(2, player)
      .Bind(3, run.value)
      .Bind(4, run.inputs)
      .Bind(5, run.at)
      .Run();
}

std::optional<StoredRun> RunStore::Verified(const std::string& board, std::int64_t player) {
  std::lock_guard lock(mutex_);
  auto row = db_->Prepare("SELECT value, inputs, at FROM verified_runs WHERE board = ?1 AND player = ?2");
  row.Bind(1, board).Bind(2, player);
  if (!row.Step()) return std::nullopt;
  return StoredRun{row.Int(0), row.Text(1), row.Int(2)};
}

std::map<std::int64_t, std::int64_t> RunStore::VerifiedValues(const std::string& board) {
  std::lock_guard lock(mutex_);
  auto rows = db_->Prepare("SELECT player, value FROM verified_runs WHERE board = ?1");
  rows.Bind(1, board);
  std::map<std::int64_t, std::int64_t> values;
  while (rows.Step()) values[rows.Int(0)] = rows.Int(1);
  return values;
}

}  // namespace kestrova::services
