/*
 * Keeps the posted status of runs, the verified runs and the queue for simulation in SQLite
 * tables. Enqueue adds a queue row with a Pending post, Take claims a row for a worker, Renew
 * keeps the claim fresh, and Finish deletes the row and writes the outcome. A claimed row stays in
 * the queue until then, so a worker that dies loses its claim and not the run. The public methods
 * share one connection under mutex_.
 */
#include "services/sqlite_run_store.h"

#include "services/sqlite_connection.h"
#include "services/storage.h"

namespace kestrova::services {
namespace {

// AUTOINCREMENT does not hand out a deleted row's seq again, so a worker's job can be recognised
// as gone. An empty worker means unclaimed. Tables that exist already are left as they are, so a
// column changed here does not reach them.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS run_posts(
  board TEXT NOT NULL, player INTEGER NOT NULL, value INTEGER NOT NULL, status INTEGER NOT NULL,
  reason TEXT NOT NULL, at INTEGER NOT NULL, PRIMARY KEY(board, player)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS verified_runs(
  board TEXT NOT NULL, player INTEGER NOT NULL, value INTEGER NOT NULL, inputs BLOB NOT NULL,
  at INTEGER NOT NULL, PRIMARY KEY(board, player));
CREATE TABLE IF NOT EXISTS run_queue(
  seq INTEGER PRIMARY KEY AUTOINCREMENT, board TEXT NOT NULL, player INTEGER NOT NULL,
  challenge TEXT NOT NULL, speed INTEGER NOT NULL, claimed INTEGER NOT NULL, inputs BLOB NOT NULL,
  posted_at INTEGER NOT NULL, worker TEXT NOT NULL DEFAULT '', renewed INTEGER NOT NULL DEFAULT 0,
  round INTEGER NOT NULL, UNIQUE(board, player));
CREATE TABLE IF NOT EXISTS run_rounds(player INTEGER PRIMARY KEY, round INTEGER NOT NULL);
)sql";

// Players take turns: a player's runs go in successive rounds, and a run never goes in a round
// already being served (player 0 of run_rounds holds that round), so every player's next run
// comes before anyone's run after it.

// One write transaction, rolled back unless committed.
class Transaction {
 public:
  // IMMEDIATE takes the write lock at the start, so no other process can write between this
  // transaction's reads and its own writes.
  explicit Transaction(SqliteConnection& db) : db_(db) { db_.Execute("BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (done_) return;
    try {
      db_.Execute("ROLLBACK");
    } catch (const StorageError&) {
      // The connection failed; SQLite has rolled back already.
    }
  }
  void Commit() {
    db_.Execute("COMMIT");
    // Set after COMMIT has returned; if that throws, the destructor still rolls back.
    done_ = true;
  }

 private:
  SqliteConnection& db_;
  bool done_ = false;
};

}  // namespace

SqliteRunStore::SqliteRunStore(const std::string& path) : db_(std::make_unique<SqliteConnection>(path)) {
  db_->Execute("PRAGMA journal_mode=WAL");
  db_->Execute("PRAGMA synchronous=FULL");
  db_->Execute(kSchema);
}

SqliteRunStore::~SqliteRunStore() = default;

// Callers hold mutex_, which is not recursive, so this must not lock it; Enqueue and Finish also
// call it inside their transaction.
void SqliteRunStore::WritePost(const std::string& board, std::int64_t player, const RunPost& post) {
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

void SqliteRunStore::SetPost(const std::string& board, std::int64_t player, const RunPost& post) {
  std::lock_guard lock(mutex_);
  WritePost(board, player, post);
}

std::optional<RunPost> SqliteRunStore::Post(const std::string& board, std::int64_t player) {
  std::lock_guard lock(mutex_);
  auto row = db_->Prepare("SELECT value, status, reason, at FROM run_posts WHERE board = ?1 AND player = ?2");
  row.Bind(1, board).Bind(2, player);
  if (!row.Step()) return std::nullopt;
  std::int64_t status = row.Int(1);
  // The status is stored as its number, so renumbering RunStatus would change what existing rows
  // mean, and a value above Unverifiable is refused here.
  if (status < 0 || status > static_cast<std::int64_t>(RunStatus::Unverifiable))
    throw StorageError("runs: unknown run status");
  return RunPost{row.Int(0), static_cast<RunStatus>(status), row.Text(2), row.Int(3)};
}

void SqliteRunStore::KeepVerified(const std::string& board, std::int64_t player, bool higherIsBetter,
                                  const StoredRun& run) {
  std::lock_guard lock(mutex_);
  Transaction transaction(*db_);
  auto kept = db_->Prepare("SELECT value FROM verified_runs WHERE board = ?1 AND player = ?2");
  kept.Bind(1, board).Bind(2, player);
  if (kept.Step()) {
    std::int64_t best = kept.Int(0);
    kept.Reset();
    // A tie keeps the stored run: where lower is better and 900 is kept, 900 and 950 return here
    // and 880 goes on. Returning without Commit rolls back.
    if (higherIsBetter ? run.value <= best : run.value >= best) return;
  }
  kept.Reset();
  db_->Prepare("INSERT OR REPLACE INTO verified_runs(board, player, value, inputs, at) VALUES(?1, ?2, ?3, ?4, ?5)")
      .Bind(1, board)
      .Bind(2, player)
      .Bind(3, run.value)
      .Bind(4, run.inputs)
      .Bind(5, run.at)
      .Run();
  transaction.Commit();
}

std::optional<StoredRun> SqliteRunStore::Verified(const std::string& board, std::int64_t player) {
  std::lock_guard lock(mutex_);
  auto row = db_->Prepare("SELECT value, inputs, at FROM verified_runs WHERE board = ?1 AND player = ?2");
  row.Bind(1, board).Bind(2, player);
  if (!row.Step()) return std::nullopt;
  return StoredRun{row.Int(0), row.Text(1), row.Int(2)};
}

std::map<std::int64_t, std::int64_t> SqliteRunStore::VerifiedValues(const std::string& board) {
  std::lock_guard lock(mutex_);
  auto rows = db_->Prepare("SELECT player, value FROM verified_runs WHERE board = ?1");
  rows.Bind(1, board);
  std::map<std::int64_t, std::int64_t> values;
  while (rows.Step()) values[rows.Int(0)] = rows.Int(1);
  return values;
}

QueueResult SqliteRunStore::Enqueue(const RunJob& job, const QueueLimits& limits) {
  std::lock_guard lock(mutex_);
  Transaction transaction(*db_);
  // Claimed rows count too, since they stay in the table until finished.
  auto counts = db_->Prepare(
      "SELECT COUNT(*), COALESCE(SUM(player = ?1), 0), COALESCE(SUM(player = ?1 AND board = ?2), 0) FROM run_queue");
  counts.Bind(1, job.player).Bind(2, job.board);
  counts.Step();
  std::int64_t total = counts.Int(0), mine = counts.Int(1), here = counts.Int(2);
  counts.Reset();
  // Replacing the player's queued run on the same board does not lengthen the queue, so it passes
  // both limits: with perPlayer 3 and three boards queued, a new run for one of them is taken and
  // a fourth board gets PlayerFull.
  if (here == 0 && total >= static_cast<std::int64_t>(limits.total)) return QueueResult::Full;
  if (here == 0 && mine >= static_cast<std::int64_t>(limits.perPlayer)) return QueueResult::PlayerFull;
  std::int64_t round = 0;
  // A replacement keeps its round but gets a new seq, so it goes behind those already in that
  // round.
  if (here > 0) {
    auto old = db_->Prepare("SELECT round FROM run_queue WHERE board = ?1 AND player = ?2");
    old.Bind(1, job.board).Bind(2, job.player);
    if (old.Step()) round = old.Int(0);
  } else {
    // One more than the higher of the two stored rounds, a missing row counting as 0. With no row
    // for player 0, a player's first two boards get rounds 1 and 2; another player's first gets 1
    // and so comes before that second one.
    auto rounds = db_->Prepare(
        "SELECT MAX(COALESCE((SELECT round FROM run_rounds WHERE player = 0), 0), "
        "COALESCE((SELECT round FROM run_rounds WHERE player = ?1), 0)) + 1");
    rounds.Bind(1, job.player);
    rounds.Step();
    round = rounds.Int(0);
    rounds.Reset();
    db_->Prepare("INSERT OR REPLACE INTO run_rounds(player, round) VALUES(?1, ?2)")
        .Bind(1, job.player)
        .Bind(2, round)
        .Run();
  }
  // The newer post takes the older one's place; a verifier still on the older one finds it gone.
  db_->Prepare("DELETE FROM run_queue WHERE board = ?1 AND player = ?2").Bind(1, job.board).Bind(2, job.player).Run();
  db_->Prepare(
         "INSERT INTO run_queue(board, player, challenge, speed, claimed, inputs, posted_at, round) "
         "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
      .Bind(1, job.board)
      .Bind(2, job.player)
      .Bind(3, job.challenge)
      .Bind(4, std::int64_t{job.speedBoard})
      .Bind(5, job.claimed)
      .Bind(6, job.inputs)
      .Bind(7, job.postedAt)
      .Bind(8, round)
      .Run();
  // Written in the queue row's transaction, so both appear together or not at all.
  WritePost(job.board, job.player, {job.claimed, RunStatus::Pending, "", job.postedAt});
  transaction.Commit();
  return QueueResult::Queued;
}

std::optional<RunJob> SqliteRunStore::Take(const std::string& worker, std::int64_t now, int staleSeconds) {
  std::lock_guard lock(mutex_);
  Transaction transaction(*db_);
  // With now 100 and staleSeconds 15, a claim renewed at 84 may be taken over, while one renewed
  // at 85 still holds.
  auto next = db_->Prepare(
      "SELECT seq, board, player, challenge, speed, claimed, inputs, posted_at, round FROM run_queue "
      "WHERE worker = '' OR renewed < ?1 ORDER BY round, seq LIMIT 1");
  next.Bind(1, now - staleSeconds);
  if (!next.Step()) return std::nullopt;
  RunJob job{next.Text(1),
             next.Text(3),
             next.Int(4) != 0,
             next.Int(2),
             next.Int(5),
             next.Text(6),
             next.Int(7),
             std::to_string(next.Int(0)),
             std::to_string(next.Int(0))};
  next.Reset();
  db_->Prepare("UPDATE run_queue SET worker = ?1, renewed = ?2 WHERE seq = ?3")
      .Bind(1, worker)
      .Bind(2, now)
      .Bind(3, static_cast<std::int64_t>(std::stoll(job.seq)))
      .Run();
  transaction.Commit();
  return job;
}

void SqliteRunStore::Renew(const std::string& worker, const std::vector<RunJob>& jobs, std::int64_t now) {
  std::lock_guard lock(mutex_);
  for (const auto& job : jobs) {
    // The worker condition leaves a run alone once another worker has taken it over; a finished or
    // replaced run matches no row.
    db_->Prepare("UPDATE run_queue SET renewed = ?1 WHERE seq = ?2 AND worker = ?3")
        .Bind(1, now)
        .Bind(2, static_cast<std::int64_t>(std::stoll(job.seq)))
        .Bind(3, worker)
        .Run();
  }
}

void SqliteRunStore::Finish(const RunJob& job, const RunPost& post) {
  std::lock_guard lock(mutex_);
  Transaction transaction(*db_);
  db_->Prepare("DELETE FROM run_queue WHERE seq = ?1").Bind(1, static_cast<std::int64_t>(std::stoll(job.seq))).Run();
  // Changes must be read right after the DELETE. It is 0 when a newer post replaced the run or
  // another worker finished it first, and then this outcome must not overwrite the current post.
  if (db_->Changes() > 0) WritePost(job.board, job.player, post);
  transaction.Commit();
}

// Clears the claim so that Take can pick the run at once, without waiting for it to go stale;
// round and seq stay, so it keeps its place.
void SqliteRunStore::Release(const RunJob& job) {
  std::lock_guard lock(mutex_);
  db_->Prepare("UPDATE run_queue SET worker = '', renewed = 0 WHERE seq = ?1")
      .Bind(1, static_cast<std::int64_t>(std::stoll(job.seq)))
      .Run();
}

std::size_t SqliteRunStore::QueueSize() {
  std::lock_guard lock(mutex_);
  auto count = db_->Prepare("SELECT COUNT(*) FROM run_queue");
  count.Step();
  return static_cast<std::size_t>(count.Int(0));
}

}  // namespace kestrova::services
