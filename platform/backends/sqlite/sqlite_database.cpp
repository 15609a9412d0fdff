/*
 * Opens a key-value table in an SQLite file, decides from the kind of failure whether that file is
 * kept or replaced, and offers the statement, transaction and row helpers its stores write with.
 * OpenKeyValueFile tries a writable open first, then for an undamaged file a read-only one and an
 * immutable one; damage found on the way leads to moving the file aside and one more writable
 * open. Each try goes through TryOpen, which runs the caller's loader, so the rows are in memory
 * before a connection is handed out. The caller then owns that connection and passes it to Close
 * once its statements are gone.
 */
#include "platform/backends/sqlite/sqlite_database.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <type_traits>

#include "platform/device/files.h"
#include "platform/log.h"

namespace kestrova::sqlite {

// Parameters are ?1 key, ?2 kind and ?3 value, the order BindUpsert fills. "excluded" is the row
// that could not be inserted, so a key that exists takes both the new kind and the new value and
// can change type.
const char* const kUpsertSql =
    "INSERT INTO kv(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
const char* const kDeleteSql = "DELETE FROM kv WHERE key = ?1";
const char* const kDeleteAllSql = "DELETE FROM kv";

namespace {

// The value column has no declared type, so SQLite stores what was bound without converting it:
// the text "12" stays text. IF NOT EXISTS lets this run at every writable open.
const char* const kSchemaSql =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL)";

// The database's message, said plainly when the cause is a full disk.
std::string Describe(sqlite3* db, int rc) {
  // Extended codes keep the primary code in the low byte: SQLITE_IOERR_WRITE is 778, and 778 &
  // 0xff is 10, SQLITE_IOERR.
  const int code = rc & 0xff;
  // A full disk can also surface as another error, such as a failed write or open, so the system's
  // errno is looked at too.
  if (code == SQLITE_FULL || (db && sqlite3_system_errno(db) == ENOSPC)) return "the disk is full";
  if (code == SQLITE_READONLY || code == SQLITE_PERM || (db && sqlite3_system_errno(db) == EROFS))
    return "the file or its folder is read-only";
  return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// On failure `error` gets the message and `failure`, when given, the extended code; on success
// both keep what they held.
bool Exec(sqlite3* db, const char* sql, std::string& error, int* failure = nullptr) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    rc = sqlite3_extended_errcode(db);
    error = Describe(db, rc);
    if (failure) *failure = rc;
    return false;
  }
  return true;
}

bool IsDamage(int rc) { return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB; }

// Outcome of one open. A non-null `db` means every step passed and the receiver must close it;
// otherwise the connection is already closed and `error` and `damaged` tell what happened.
struct Attempt {
  sqlite3* db = nullptr;
  std::string error;
  bool damaged = false;  // the file is not a sane store, as opposed to one that cannot be written
};

// Opens and prepares the file for writing, or read-only (nothing created, nothing changed).
Attempt TryOpen(const std::string& path, const Loader& load, bool readOnly, int extraFlags = 0) {
  Attempt a;
  const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | extraFlags;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a connection even when the open fails. The message has to be read
    // from it before it is closed; without one, the plain code has to do.
    a.error = Describe(db, db ? sqlite3_extended_errcode(db) : rc);
    a.damaged = IsDamage(rc);
    sqlite3_close(db);
    return a;
  }
  // Another connection's lock is waited for up to two seconds before a statement fails as busy.
  sqlite3_busy_timeout(db, 2000);
  int failure = SQLITE_OK;
  // WAL with FULL makes every commit wait for its log frame to reach the disk.
  bool ready =
      readOnly || (Exec(db, "PRAGMA journal_mode=WAL", a.error, &failure) &&
                   Exec(db, "PRAGMA synchronous=FULL", a.error, &failure) && Exec(db, kSchemaSql, a.error, &failure));
  if (ready) {
    // A healthy file answers with the single row "ok"; otherwise the first row becomes the error
    // text. The statement lives only in this block, so it is finalized before the sqlite3_close
    // below, which refuses to close a connection with open statements.
    Statement check(db, "PRAGMA quick_check");
    if (!check.valid() || sqlite3_step(check.get()) != SQLITE_ROW) {
      failure = sqlite3_extended_errcode(db);
      a.error = Describe(db, failure);
      ready = false;
    } else if (auto* text = sqlite3_column_text(check.get(), 0);
               !text || std::string(reinterpret_cast<const char*>(text)) != "ok") {
      a.error = std::string("quick check: ") + (text ? reinterpret_cast<const char*>(text) : "no answer");
      a.damaged = true;
      ready = false;
    }
  }
  // The loader runs last, on a file that has passed its check.
  if (ready && !load(db, a.error)) {
    failure = sqlite3_extended_errcode(db);
    // Rows that do not read count as damage unless the disk itself failed.
    const int code = failure & 0xff;
    a.damaged = code != SQLITE_IOERR && code != SQLITE_FULL && code != SQLITE_CANTOPEN && code != SQLITE_BUSY;
    ready = false;
  }
  if (!ready) {
    if (IsDamage(failure)) a.damaged = true;
    sqlite3_close(db);
    return a;
  }
  a.db = db;
  return a;
}

// The file as it is, never written: the last resort when not even its shared-memory index
// can be made (a full disk).
Attempt TryOpenImmutable(const std::string& path, const Loader& load) {
  // In a URI, '?' starts the parameters, '#' the fragment and '%' an escape, so a path holding
  // them would be cut short or misread. "a#1" becomes "a%231": the four bytes of `escaped` hold
  // '%', two hex digits and the terminator.
  std::string uri = "file:";
  for (char c : path) {
    if (c == '?' || c == '#' || c == '%') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return TryOpen(uri + "?immutable=1", load, true, SQLITE_OPEN_URI);
}

std::string MoveAside(const std::string& path) {
  std::string target = Files::SetAside(path);
  if (target.empty()) return "";
  // The -wal file can hold commits not yet folded into the main file, so it has to travel with it
  // under the matching name.
  for (const char* companion : {"-wal", "-shm"})
    if (Files::Exists(path + companion)) std::rename((path + companion).c_str(), (target + companion).c_str());
  return target;
}

}  // namespace

// A failed prepare leaves the statement null, which valid() reports and Run turns into an error.
Statement::Statement(sqlite3* db, const char* sql) {
  if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::Bind(int index, const std::string& text) {
  // The length is passed, so text with zero bytes inside is bound whole. SQLITE_TRANSIENT makes
  // SQLite copy it, so the caller's string may go away before Run.
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}
void Statement::Bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
void Statement::Bind(int index, double value) { sqlite3_bind_double(stmt_, index, value); }

bool Statement::Run(std::string& error) {
  if (!stmt_) {
    error = "statement not prepared";
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
  }
  bool ok = rc == SQLITE_DONE;
  if (!ok) {
    sqlite3* db = sqlite3_db_handle(stmt_);
    error = Describe(db, sqlite3_extended_errcode(db));
  }
  // Done after failure as well, so the statement can be bound again and no value carries over to
  // the next use.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  return ok;
}

OpenResult OpenKeyValueFile(const std::string& path, const std::string& label, const Loader& load) {
  OpenResult result;
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (!folder.empty()) {
    if (auto made = Files::CreateDirectories(folder); !made) {
      result.error = made.error;
      Log::Error("Cannot open the " + label + " " + path + ": " + made.error);
      return result;
    }
  }
  Attempt opened = TryOpen(path, load, false);
  if (opened.db) {
    result.db = opened.db;
    return result;
  }
  // Something else where the file belongs (a folder) is set aside like a damaged file.
  std::error_code ec;
  // The failed open may have reported only that it cannot open the path, which does not count as
  // damage by itself.
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) opened.damaged = true;
  if (!opened.damaged) {
    // Healthy but not writable now: keep it, read what it holds, and let writes wait.
    result.readOnly = true;
    result.error = opened.error;
    if (Files::Exists(path)) {
      Attempt reading = TryOpen(path, load, true);
      // Immutable mode needs neither locks nor a shared-memory file, but it also ignores the -wal,
      // so it comes after the ordinary read-only try.
      if (!reading.db && !reading.damaged) reading = TryOpenImmutable(path, load);
      // With no damage found, `db` may still be null here; readOnly then tells the caller that the
      // file exists but could not be read now.
      if (reading.db || !reading.damaged) {
        result.db = reading.db;
        Log::Error("The " + label + " " + path + " cannot be written (" + opened.error +
                   "); it is kept as it is and changes wait until they can be saved");
        return result;
      }
      // The read-only try found damage that the writable one had not reached, so the file is
      // treated as damaged after all.
      opened = reading;
    } else {
      Log::Error("The " + label + " " + path + " cannot be made (" + opened.error +
                 "); changes wait until they can be saved");
      return result;
    }
  }
  result.readOnly = false;
  Log::Error("The " + label + " " + path + " is damaged (" + opened.error + "); starting a fresh one");
  if (Files::Exists(path)) {
    result.movedAside = MoveAside(path);
    if (result.movedAside.empty()) {
      result.error = "cannot move the damaged file aside";
      Log::Error("Cannot move " + path + " aside; the " + label + " stays closed");
      return result;
    }
    Log::Warning("Moved the damaged " + label + " to " + result.movedAside);
  }
  Attempt fresh = TryOpen(path, load, false);
  result.db = fresh.db;
  if (!result.db) {
    result.error = fresh.error;
    Log::Error("Cannot create a fresh " + label + " at " + path + ": " + fresh.error);
  }
  return result;
}

sqlite3* OpenWritable(const std::string& path, const Loader& load, std::string& error) {
  Attempt a = TryOpen(path, load, false);
  error = a.error;
  return a.db;
}

// IMMEDIATE takes the write lock up front, so a competing writer shows up before `body` has run. A
// failing body or COMMIT is rolled back, and the rollback's own message is dropped to keep the
// first cause in `error`.
bool InTransaction(sqlite3* db, const std::function<bool(std::string& error)>& body, std::string& error) {
  if (!Exec(db, "BEGIN IMMEDIATE", error)) return false;
  if (body(error) && Exec(db, "COMMIT", error)) return true;
  std::string ignored;
  Exec(db, "ROLLBACK", ignored);
  return false;
}

void Close(sqlite3* db) { sqlite3_close(db); }

bool ReadAll(sqlite3* db, const std::string& path, StoredRows& rows, std::string& error) {
  rows.clear();
  Statement select(db, "SELECT key, kind, value FROM kv");
  if (!select.valid()) {
    error = sqlite3_errmsg(db);
    return false;
  }
  // The text is fetched before its byte count, because fetching may convert the value and the
  // count must describe the converted form.
  auto text = [&select](int column) {
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), column));
    return std::string(chars ? chars : "", static_cast<std::size_t>(sqlite3_column_bytes(select.get(), column)));
  };
  int rc;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    std::string key = text(0);
    switch (sqlite3_column_int(select.get(), 1)) {
      case kText: rows.emplace_back(std::move(key), text(2)); break;
      case kInteger:
        rows.emplace_back(std::move(key), static_cast<std::int64_t>(sqlite3_column_int64(select.get(), 2)));
        break;
      case kReal: rows.emplace_back(std::move(key), sqlite3_column_double(select.get(), 2)); break;
      default: Log::Warning("Value \"" + key + "\" in " + path + " has an unknown kind; ignored");
    }
  }
  // The loop also ends on an error partway; `rows` then holds only the part read so far.
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    return false;
  }
  return true;
}

void BindUpsert(Statement& upsert, const std::string& key, const StoredValue& value) {
  upsert.Bind(1, key);
  std::visit(
      [&upsert](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // The casts pick the 64-bit overload of Bind; a bare Kind converts equally well to an
        // integer or a double and would not compile.
        if constexpr (std::is_same_v<T, std::string>)
          upsert.Bind(2, static_cast<std::int64_t>(kText));
        else if constexpr (std::is_same_v<T, std::int64_t>)
          upsert.Bind(2, static_cast<std::int64_t>(kInteger));
        else
          upsert.Bind(2, static_cast<std::int64_t>(kReal));
        upsert.Bind(3, v);
      },
      value);
}

}  // namespace kestrova::sqlite
