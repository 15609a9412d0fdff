/*
 * Keeps accounts, tokens, scores and cloud values in one SQLite file, with separate paths for
 * writes and reads. A write is queued as a job while its caller blocks; one thread runs the
 * waiting jobs in a shared transaction and answers after the commit. A read runs on the caller's
 * thread with a pooled connection and does not wait for the queue, yet sees every write that has
 * already returned. Board order is settled when a score is stored, in a sort key and a sequence
 * number, so the ranking queries need not know which direction is better.
 */
#include "services/sqlite_storage.h"

#include <sqlite3.h>

namespace kestrova::services {
namespace {

// The most jobs that share one commit. The rest stay queued for the next group, which bounds how
// long the first caller in a group waits.
constexpr std::size_t kMaxGroup = 512;

// IF NOT EXISTS leaves older tables as they are, so a new column here also needs an ALTER in the
// constructor. The hidden flag is repeated in scores so that one index covers board, visibility
// and order. The cloud value column has no declared type, so SQLite stores numbers and text
// without converting them.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  id INTEGER PRIMARY KEY, device TEXT NOT NULL UNIQUE, alias TEXT NOT NULL,
  hidden INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS tokens(
  hash TEXT PRIMARY KEY, player INTEGER NOT NULL, expires INTEGER NOT NULL, seq INTEGER NOT NULL DEFAULT 0)
  WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS tokens_player ON tokens(player, expires);
CREATE TABLE IF NOT EXISTS scores(
  board TEXT NOT NULL, player INTEGER NOT NULL, value INTEGER NOT NULL,
  sort_key INTEGER NOT NULL, seq INTEGER NOT NULL, hidden INTEGER NOT NULL, reported_at INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(board, player)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS scores_rank ON scores(board, hidden, sort_key, seq);
CREATE INDEX IF NOT EXISTS scores_player ON scores(player);
CREATE TABLE IF NOT EXISTS cloud(
  player INTEGER NOT NULL, key TEXT NOT NULL, type INTEGER NOT NULL, value,
  PRIMARY KEY(player, key)) WITHOUT ROWID;
)sql";

// Sorting ascending on this key puts the best first whatever the board's order.
std::int64_t SortKey(ScoreOrder order, std::int64_t value) {
  // On a higher-is-better board 310 becomes -310 and sorts ahead of 300, stored as -300.
  return order == ScoreOrder::HigherIsBetter ? -value : value;
}

// Strict on purpose: an equal score is not better, so ReportScore leaves the earlier one and its
// place alone.
bool Better(ScoreOrder order, std::int64_t a, std::int64_t b) {
  return order == ScoreOrder::HigherIsBetter ? a > b : a < b;
}

// Ranks count from 1: firstRank 11 with count 10 skips ten rows and numbers the rest 11 to 20. A
// page past the end is empty.
std::vector<RankedScore> ReadPage(SqliteConnection& db, const std::string& board, std::int64_t firstRank, int count) {
  auto stmt = db.Prepare(
      "SELECT s.player, p.alias, s.value, s.reported_at FROM scores s JOIN players p ON p.id = s.player "
      "WHERE s.board = ?1 AND s.hidden = 0 ORDER BY s.sort_key, s.seq LIMIT ?2 OFFSET ?3");
  stmt.Bind(1, board).Bind(2, std::int64_t{count}).Bind(3, firstRank - 1);
  std::vector<RankedScore> page;
  while (stmt.Step()) {
    // The size is read before the row is added, so the first row gets firstRank itself.
    page.push_back(
        {stmt.Int(0), stmt.Text(1), stmt.Int(2), firstRank + static_cast<std::int64_t>(page.size()), stmt.Int(3)});
  }
  return page;
}

}  // namespace

SqliteStorage::SqliteStorage(const std::string& path) : path_(path) {
  writer_ = std::make_unique<SqliteConnection>(path);
  // WAL lets the pooled readers keep reading while the writer commits.
  writer_->Execute("PRAGMA journal_mode=WAL");
  // FULL syncs the log at each commit, so a write that has returned survives a power cut. Grouping
  // jobs spreads the cost of that sync.
  writer_->Execute("PRAGMA synchronous=FULL");
  writer_->Execute(kSchema);
  // Files from before token ordering have no seq column; their tokens count as the oldest.
  bool hasSeq = false;
  auto columns = writer_->Prepare("SELECT name FROM pragma_table_info('tokens')");
  while (columns.Step()) hasSeq = hasSeq || columns.Text(0) == "seq";
  columns.Reset();
  if (!hasSeq) writer_->Execute("ALTER TABLE tokens ADD COLUMN seq INTEGER NOT NULL DEFAULT 0");
  // Scores from before report dates keep an unknown date (0).
  bool hasDate = false;
  auto scoreColumns = writer_->Prepare("SELECT name FROM pragma_table_info('scores')");
  while (scoreColumns.Step()) hasDate = hasDate || scoreColumns.Text(0) == "reported_at";
  scoreColumns.Reset();
  if (!hasDate) writer_->Execute("ALTER TABLE scores ADD COLUMN reported_at INTEGER NOT NULL DEFAULT 0");
  writer_->Execute("CREATE INDEX IF NOT EXISTS tokens_expires ON tokens(expires)");
  // Numbering goes on above the highest stored value after a restart: 41 gives 42, and an empty
  // table starts at 1.
  auto seq = writer_->Prepare("SELECT COALESCE(MAX(seq), 0) FROM scores");
  if (seq.Step()) nextSeq_ = seq.Int(0) + 1;
  seq.Reset();
  auto tokenSeq = writer_->Prepare("SELECT COALESCE(MAX(seq), 0) FROM tokens");
  if (tokenSeq.Step()) nextTokenSeq_ = tokenSeq.Int(0) + 1;
  writerThread_ = std::thread([this] { RunWriter(); });
}

// Jobs queued before the flag was set are still committed, because the writer leaves only once the
// queue is empty; join waits for that.
SqliteStorage::~SqliteStorage() {
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  queueWake_.notify_all();
  writerThread_.join();
}

// Hands the work to the writer thread and blocks until its group is committed or has failed; an
// exception from the work is thrown again here. The work may hold references to the caller's
// locals because the caller waits. It must not call Write itself, as the writer thread would then
// wait for its own answer.
template <typename Result>
Result SqliteStorage::Write(std::function<Result(SqliteConnection&)> work) {
  auto promise = std::make_shared<std::promise<Result>>();
  auto result = std::make_shared<std::optional<Result>>();
  // The work only stores its result; `done` passes it on after the commit, so no caller receives a
  // result that is later rolled back.
  Job job{[work = std::move(work), result](SqliteConnection& db) { result->emplace(work(db)); },
          [promise](std::exception_ptr error) { promise->set_exception(error); },
          [promise, result] { promise->set_value(std::move(**result)); }};
  auto future = promise->get_future();
  {
    std::lock_guard lock(queueMutex_);
    // Checked under the same lock that sets the flag, so no job can join the queue after the
    // writer has found it empty and left.
    if (stopping_) throw StorageError("storage is closing");
    queue_.push_back(std::move(job));
  }
  queueWake_.notify_one();
  return future.get();
}

// Takes a connection out of the pool for the length of the query, so the lock is not held
// meanwhile. The pool grows to the largest number of simultaneous reads. If the work throws, the
// connection is closed instead of returned.
template <typename Result>
Result SqliteStorage::Read(const std::function<Result(SqliteConnection&)>& work) {
  std::unique_ptr<SqliteConnection> db;
  {
    std::lock_guard lock(readersMutex_);
    if (!readers_.empty()) {
      db = std::move(readers_.back());
      readers_.pop_back();
    }
  }
  if (!db) db = std::make_unique<SqliteConnection>(path_);
  Result result = work(*db);
  std::lock_guard lock(readersMutex_);
  readers_.push_back(std::move(db));
  return result;
}

// Takes whatever has gathered while the previous group was committing: 600 waiting jobs make
// groups of 512 and 88. The lock is released before the commit, so callers can go on queueing.
void SqliteStorage::RunWriter() {
  for (;;) {
    std::vector<Job> group;
    {
      std::unique_lock lock(queueMutex_);
      queueWake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // The wait ends with an empty queue only when the storage is stopping.
      if (queue_.empty()) return;
      while (!queue_.empty() && group.size() < kMaxGroup) {
        group.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
    }
    CommitGroup(group);
  }
}

// Runs the jobs in order in one transaction. If the second of three throws, the first and third
// are still committed and only the second caller gets the exception. A failure of the transaction
// itself fails all of them.
void SqliteStorage::CommitGroup(std::vector<Job>& group) {
  std::vector<std::exception_ptr> errors(group.size());
  try {
    // IMMEDIATE takes the write lock at the start, so a busy database shows up before any job has
    // run.
    writer_->Execute("BEGIN IMMEDIATE");
    for (std::size_t i = 0; i < group.size(); ++i) {
      // A savepoint per job keeps one failed write from undoing the others of the group.
      writer_->Execute("SAVEPOINT job");
      try {
        group[i].work(*writer_);
        writer_->Execute("RELEASE job");
      } catch (...) {
        errors[i] = std::current_exception();
        // ROLLBACK TO undoes the job but leaves the savepoint open, hence the RELEASE after it.
        writer_->Execute("ROLLBACK TO job");
        writer_->Execute("RELEASE job");
      }
    }
    writer_->Execute("COMMIT");
  } catch (...) {
    auto error = std::current_exception();
    try {
      // This can fail when the transaction never began or SQLite has already ended it; the error
      // is dropped so that callers get the original one.
      writer_->Execute("ROLLBACK");
    } catch (const StorageError&) {
    }
    // Jobs whose own work succeeded fail too, since nothing of the group was committed.
    for (auto& job : group) job.fail(error);
    return;
  }
  for (std::size_t i = 0; i < group.size(); ++i) {
    if (errors[i]) {
      group[i].fail(errors[i]);
    } else {
      group[i].done();
    }
  }
}

// Finds or creates the account and stores its new token in one transaction, so neither is kept
// without the other. The lookup order matters: current hash, then legacy hash, and only then a new
// account.
Player SqliteStorage::SignIn(const SignInRecord& record) {
  return Write<Player>([&](SqliteConnection& db) {
    auto find = db.Prepare("SELECT id, alias, hidden FROM players WHERE device = ?1");
    // The reset lets the same statement serve up to three lookups with different hashes.
    auto lookUp = [&](const std::string& device) -> std::optional<Player> {
      find.Bind(1, device);
      std::optional<Player> player;
      if (find.Step()) player = Player{find.Int(0), find.Text(1), find.Int(2) != 0};
      find.Reset();
      return player;
    };
    auto player = lookUp(record.deviceHash);
    if (!player && !record.legacyDeviceHash.empty()) {
      player = lookUp(record.legacyDeviceHash);
      if (player) {
        // Moves the account to the current hash, keeping its id and so its scores and values; the
        // next sign-in finds it at the first lookup.
        db.Prepare("UPDATE players SET device = ?2 WHERE id = ?1").Bind(1, player->id).Bind(2, record.deviceHash).Run();
      }
    }
    if (!player) {
      db.Prepare("INSERT INTO players(device, alias) VALUES(?1, ?2)")
          .Bind(1, record.deviceHash)
          .Bind(2, record.newAlias)
          .Run();
      player = lookUp(record.deviceHash);
      if (!player) throw StorageError("account vanished during sign-in");
    }
    db.Prepare("DELETE FROM tokens WHERE player = ?1 AND expires <= ?2").Bind(1, player->id).Bind(2, record.now).Run();
    // The counter is not turned back if the job is rolled back. The gap does no harm, as only the
    // order of the numbers counts.
    db.Prepare("INSERT INTO tokens(hash, player, expires, seq) VALUES(?1, ?2, ?3, ?4)")
        .Bind(1, record.tokenHash)
        .Bind(2, player->id)
        .Bind(3, record.expiresAt)
        .Bind(4, nextTokenSeq_++)
        .Run();
    // With keepTokens 5 and six tokens the one with the lowest seq goes; the token just added has
    // the highest and stays. Zero or less means no limit.
    if (record.keepTokens > 0) {
      db.Prepare(
            "DELETE FROM tokens WHERE player = ?1 AND hash NOT IN "
            "(SELECT hash FROM tokens WHERE player = ?1 ORDER BY seq DESC LIMIT ?2)")
          .Bind(1, player->id)
          .Bind(2, std::int64_t{record.keepTokens})
          .Run();
    }
    return *player;
  });
}

// Hash and player must both match, so a token of another player is left alone; no match is not an
// error.
void SqliteStorage::RevokeToken(const std::string& tokenHash, std::int64_t player) {
  Write<bool>([&](SqliteConnection& db) {
    db.Prepare("DELETE FROM tokens WHERE hash = ?1 AND player = ?2").Bind(1, tokenHash).Bind(2, player).Run();
    return true;
  });
}

std::size_t SqliteStorage::PurgeExpiredTokens(std::int64_t now) {
  return Write<std::size_t>([&](SqliteConnection& db) {
    db.Prepare("DELETE FROM tokens WHERE expires <= ?1").Bind(1, now).Run();
    return static_cast<std::size_t>(db.Changes());
  });
}

// A token whose expiry equals `now` no longer counts, the same boundary the deletions use.
std::optional<TokenOwner> SqliteStorage::PlayerForToken(const std::string& tokenHash, std::int64_t now) {
  return Read<std::optional<TokenOwner>>([&](SqliteConnection& db) -> std::optional<TokenOwner> {
    auto stmt = db.Prepare("SELECT player, expires FROM tokens WHERE hash = ?1 AND expires > ?2");
    stmt.Bind(1, tokenHash).Bind(2, now);
    if (!stmt.Step()) return std::nullopt;
    return TokenOwner{stmt.Int(0), stmt.Int(1)};
  });
}

std::optional<Player> SqliteStorage::GetPlayer(std::int64_t id) {
  return Read<std::optional<Player>>([&](SqliteConnection& db) -> std::optional<Player> {
    auto stmt = db.Prepare("SELECT id, alias, hidden FROM players WHERE id = ?1");
    stmt.Bind(1, id);
    if (!stmt.Step()) return std::nullopt;
    return Player{stmt.Int(0), stmt.Text(1), stmt.Int(2) != 0};
  });
}

void SqliteStorage::SetAlias(std::int64_t id, const std::string& alias) {
  Write<bool>([&](SqliteConnection& db) {
    db.Prepare("UPDATE players SET alias = ?2 WHERE id = ?1").Bind(1, id).Bind(2, alias).Run();
    return true;
  });
}

// Both copies of the flag change in one transaction; otherwise the rankings, which read the one in
// scores, would disagree with the account.
void SqliteStorage::SetHidden(std::int64_t id, bool hidden) {
  Write<bool>([&](SqliteConnection& db) {
    std::int64_t flag = hidden ? 1 : 0;
    db.Prepare("UPDATE players SET hidden = ?2 WHERE id = ?1").Bind(1, id).Bind(2, flag).Run();
    db.Prepare("UPDATE scores SET hidden = ?2 WHERE player = ?1").Bind(1, id).Bind(2, flag).Run();
    return true;
  });
}

// Keeps one row per board and player, holding the best score. With times, a best of 6150 and a
// post of 6200 return {6150, false}, while 6100 replaces the row and returns {6100, true}. A new
// best gets a fresh seq, so it ranks behind equal scores already there.
ReportOutcome SqliteStorage::ReportScore(const std::string& board, ScoreOrder order, std::int64_t player,
                                         std::int64_t value, std::int64_t at) {
  return Write<ReportOutcome>([&](SqliteConnection& db) {
    auto current = db.Prepare("SELECT value FROM scores WHERE board = ?1 AND player = ?2");
    current.Bind(1, board).Bind(2, player);
    if (current.Step()) {
      std::int64_t best = current.Int(0);
      current.Reset();
      if (!Better(order, value, best)) return ReportOutcome{best, false};
      db.Prepare(
            "UPDATE scores SET value = ?3, sort_key = ?4, seq = ?5, reported_at = ?6 WHERE board = ?1 AND player = ?2")
          .Bind(1, board)
          .Bind(2, player)
          .Bind(3, value)
          .Bind(4, SortKey(order, value))
          .Bind(5, nextSeq_++)
          .Bind(6, at)
          .Run();
      return ReportOutcome{value, true};
    }
    current.Reset();
    // Selecting from players copies the hidden flag and inserts nothing for an unknown id, which
    // the count of changes below then turns into an error.
    db.Prepare(
          "INSERT INTO scores(board, player, value, sort_key, seq, hidden, reported_at) "
          "SELECT ?1, ?2, ?3, ?4, ?5, hidden, ?6 FROM players WHERE id = ?2")
        .Bind(1, board)
        .Bind(2, player)
        .Bind(3, value)
        .Bind(4, SortKey(order, value))
        .Bind(5, nextSeq_++)
        .Bind(6, at)
        .Run();
    if (db.Changes() != 1) throw StorageError("no such player");
    return ReportOutcome{value, true};
  });
}

std::vector<RankedScore> SqliteStorage::Top(const std::string& board, ScoreOrder order, int count) {
  return Page(board, order, 1, count);
}

// The order goes unused because the stored sort key already carries it.
std::vector<RankedScore> SqliteStorage::Page(const std::string& board, ScoreOrder, std::int64_t firstRank, int count) {
  return Read<std::vector<RankedScore>>([&](SqliteConnection& db) { return ReadPage(db, board, firstRank, count); });
}

// The rank is one more than the number of visible scores ahead. For key -300 with seq 8, the rows
// (-310, 9) and (-300, 5) are ahead and (-300, 12) is not, giving rank 3. A hidden player still
// gets an entry, ranked against the visible ones.
std::optional<RankedScore> SqliteStorage::Entry(const std::string& board, ScoreOrder, std::int64_t player) {
  return Read<std::optional<RankedScore>>([&](SqliteConnection& db) -> std::optional<RankedScore> {
    auto own = db.Prepare(
        "SELECT s.value, s.sort_key, s.seq, p.alias FROM scores s JOIN players p ON p.id = s.player "
        "WHERE s.board = ?1 AND s.player = ?2");
    own.Bind(1, board).Bind(2, player);
    if (!own.Step()) return std::nullopt;
    RankedScore entry{player, own.Text(3), own.Int(0), 0};
    std::int64_t sortKey = own.Int(1), seq = own.Int(2);
    own.Reset();
    auto ahead =
        db.Prepare("SELECT COUNT(*) FROM scores WHERE board = ?1 AND hidden = 0 AND (sort_key, seq) < (?2, ?3)");
    ahead.Bind(1, board).Bind(2, sortKey).Bind(3, seq);
    ahead.Step();
    entry.rank = ahead.Int(0) + 1;
    return entry;
  });
}

CloudValues SqliteStorage::GetCloudValues(std::int64_t player) {
  return Read<CloudValues>([&](SqliteConnection& db) {
    auto stmt = db.Prepare("SELECT key, type, value FROM cloud WHERE player = ?1");
    stmt.Bind(1, player);
    CloudValues values;
    while (stmt.Step()) {
      // The codes are the variant indexes written by SetCloudValue, so reordering the variant's
      // types would misread stored rows.
      switch (stmt.Int(1)) {
        case 0: values.emplace(stmt.Text(0), stmt.Text(2)); break;
        case 1: values.emplace(stmt.Text(0), stmt.Int(2)); break;
        default: values.emplace(stmt.Text(0), stmt.Real(2)); break;
      }
    }
    return values;
  });
}

std::size_t SqliteStorage::CloudValueCount(std::int64_t player) {
  return Read<std::size_t>([&](SqliteConnection& db) {
    auto stmt = db.Prepare("SELECT COUNT(*) FROM cloud WHERE player = ?1");
    stmt.Bind(1, player);
    stmt.Step();
    return static_cast<std::size_t>(stmt.Int(0));
  });
}

// The limit applies to new keys only: with maxKeys 100 and 100 stored, a known key is still
// overwritten and a new one returns false. Count and insert run in the same job on the writer
// thread, so two callers cannot both take the last place.
bool SqliteStorage::SetCloudValue(std::int64_t player, const std::string& key, const CloudValue& value,
                                  std::size_t maxKeys) {
  return Write<bool>([&](SqliteConnection& db) {
    auto room = db.Prepare(
        "SELECT EXISTS(SELECT 1 FROM cloud WHERE player = ?1 AND key = ?2), "
        "(SELECT COUNT(*) FROM cloud WHERE player = ?1)");
    room.Bind(1, player).Bind(2, key);
    room.Step();
    bool known = room.Int(0) != 0;
    auto count = static_cast<std::size_t>(room.Int(1));
    room.Reset();
    if (!known && count >= maxKeys) return false;
    auto stmt = db.Prepare(
        "INSERT INTO cloud(player, key, type, value) VALUES(?1, ?2, ?3, ?4) "
        "ON CONFLICT(player, key) DO UPDATE SET type = excluded.type, value = excluded.value");
    stmt.Bind(1, player).Bind(2, key).Bind(3, static_cast<std::int64_t>(value.index()));
    // The visit picks the Bind overload for the type held, in step with the index stored beside
    // it.
    std::visit([&](const auto& v) { stmt.Bind(4, v); }, value);
    stmt.Run();
    return true;
  });
}

void SqliteStorage::DeleteCloudValues(std::int64_t player) {
  Write<bool>([&](SqliteConnection& db) {
    db.Prepare("DELETE FROM cloud WHERE player = ?1").Bind(1, player).Run();
    return true;
  });
}

// Tries a pooled connection, or opens one, and turns a StorageError into false; the writer thread
// is not involved.
bool SqliteStorage::Healthy() {
  try {
    return Read<bool>([](SqliteConnection& db) {
      auto stmt = db.Prepare("SELECT 1");
      return stmt.Step() && stmt.Int(0) == 1;
    });
  } catch (const StorageError&) {
    return false;
  }
}

}  // namespace kestrova::services
