#pragma once
// What the two SQLite stores share: a key-value table "kv" (key, kind, value) in a file
// opened in WAL mode with synchronous=FULL, checked at open, and moved aside when damaged.
// Only damage sets a file aside: a full disk or a read-only folder opens it read-only.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kestrova::sqlite {

enum Kind : int { kText = 0, kInteger = 1, kReal = 2 };

// A prepared statement, reset after each use.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool valid() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  // Binds text/integer/real by 1-based index.
  void Bind(int index, const std::string& text);
  void Bind(int index, std::int64_t value);
  void Bind(int index, double value);
  // Runs to completion; false (with the database's message in `error`) on failure.
  bool Run(std::string& error);

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

struct OpenResult {
  sqlite3* db = nullptr;   // null when even a fresh file could not be made
  std::string movedAside;  // where a damaged file went; empty when none was
  std::string error;
  // The file could be read but not written (a full disk, a read-only folder): `db` is open
  // read-only (or null when there is no file yet) and `error` says why.
  bool readOnly = false;
};

// Reads the rows into memory at open; a read failure counts as damage.
using Loader = std::function<bool(sqlite3* db, std::string& error)>;

// Opens `path`, creating it and its table, and runs `load` on it. A file that is not a database
// or fails its quick check is logged, renamed to "<path>.corrupt-<timestamp>" (with its -wal
// and -shm companions) and replaced by a fresh one. A file that cannot be written (an I/O error,
// a full disk, no permission) is kept and opened read-only instead. `label` names the store in
// log lines.
OpenResult OpenKeyValueFile(const std::string& path, const std::string& label, const Loader& load);
// Opens `path` for writing without setting anything aside (a retry after a full disk); null
// with `error` set when it still cannot be written.
sqlite3* OpenWritable(const std::string& path, const Loader& load, std::string& error);
// Runs `body` in one transaction: every change it makes is in the file, or none is.
bool InTransaction(sqlite3* db, const std::function<bool(std::string& error)>& body, std::string& error);
void Close(sqlite3* db);

using StoredValue = std::variant<std::string, std::int64_t, double>;
using StoredRows = std::vector<std::pair<std::string, StoredValue>>;

// Reads every row; a row of an unknown kind is logged (naming `path`) and skipped. False,
// with the database's message in `error`, when the table cannot be read.
bool ReadAll(sqlite3* db, const std::string& path, StoredRows& rows, std::string& error);
// Binds (key, kind, value) to the upsert statement.
void BindUpsert(Statement& upsert, const std::string& key, const StoredValue& value);

// "INSERT ... ON CONFLICT DO UPDATE", "DELETE ... WHERE key", "DELETE FROM kv".
extern const char* const kUpsertSql;
extern const char* const kDeleteSql;
extern const char* const kDeleteAllSql;

}  // namespace kestrova::sqlite
