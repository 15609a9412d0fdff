#include "platform/backends/sqlite/sqlite_database.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <type_traits>

#include "platform/device/files.h"
#include "platform/log.h"

namespace kestrova::sqlite {

// A conflict updates kind along with value, so a key can change its type from one write to the
// next.
const char* const kUpsertSql =
    "INSERT INTO kv(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
const char* const kDeleteSql = "DELETE FROM kv WHERE key = ?1";
const char* const kDeleteAllSql = "DELETE FROM kv";

namespace {

const char* const kSchemaSql =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL)";

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    // SQLite may leave message null on failure. The text is copied before sqlite3_free releases
    // it.
    error = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return false;
  }
  return true;
}

// Opens and prepares the file; null with `error` set when it is not a usable store.
sqlite3* TryOpen(const std::string& path, const Loader& load, std::string& error) {
  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and has to be closed;
    // it is null only when memory for it ran out.
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return nullptr;
  }
  // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db, 2000);
  // WAL with FULL makes every commit wait for its log frame to reach the disk.
  bool ready = Exec(db, "PRAGMA journal_mode=WAL", error) && Exec(db, "PRAGMA synchronous=FULL", error) &&
               Exec(db, kSchemaSql, error);
  if (ready) {
    // A sound file answers with the single row "ok"; otherwise the first row describes a problem
    // and becomes the error. The statement lives only in this block because sqlite3_close refuses
    // a connection that still has statements.
    Statement check(db, "PRAGMA quick_check");
    if (!check.valid() || sqlite3_step(check.get()) != SQLITE_ROW) {
      error = sqlite3_errmsg(db);
      ready = false;
    } else if (auto* text = sqlite3_column_text(check.get(), 0);
               !text || std::string(reinterpret_cast<const char*>(text)) != "ok") {
      error = std::string("quick check: ") + (text ? reinterpret_cast<const char*>(text) : "no answer");
      ready = false;
    }
  }
  // The loader comes last, so it reads only a file that passed the check, and its failure rejects
  // the file just the same.
  if (ready) ready = load(db, error);
  if (!ready) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
  return text;
}

std::string MoveAside(const std::string& path) {
  std::string target = path + ".corrupt-" + Timestamp();
  // rename could replace an existing file, so a taken name gets a counter: a second move within
  // the same second ends in "-2".
  for (int n = 2; Files::Exists(target); ++n) target = path + ".corrupt-" + Timestamp() + "-" + std::to_string(n);
  if (std::rename(path.c_str(), target.c_str()) != 0) return "";
  // SQLite finds the log by the database's name, so the companions take the new name too; a log
  // left behind would sit beside the fresh file.
  for (const char* companion : {"-wal", "-shm"})
    if (Files::Exists(path + companion)) std::rename((path + companion).c_str(), (target + companion).c_str());
  return target;
}

}  // namespace

Statement::Statement(sqlite3* db, const char* sql) {
  // A failed prepare shows up later, as valid() being false or as an error from Run.
  if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::Bind(int index, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may be gone before Run. Passing
  // the size keeps embedded zero bytes.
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
  // The message is taken first, since later calls on the connection can replace it.
  if (!ok) error = sqlite3_errmsg(sqlite3_db_handle(stmt_));
  sqlite3_reset(stmt_);
  // A reset alone keeps the bound values, and they would carry over into the next use.
  sqlite3_clear_bindings(stmt_);
  return ok;
}

OpenResult OpenKeyValueFile(const std::string& path, const std::string& label, const Loader& load) {
  OpenResult result;
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (!folder.empty()) {
    // Without a folder there is nothing to open, so this failure returns before any file is judged
    // damaged.
    if (auto made = Files::CreateDirectories(folder); !made) {
      result.error = made.error;
      Log::Error("Cannot open the " + label + " " + path + ": " + made.error);
      return result;
    }
  }
  std::string error;
  result.db = TryOpen(path, load, error);
  if (result.db) return result;

  Log::Error("The " + label + " " + path + " is unreadable or damaged (" + error + "); starting a fresh one");
  // With no file at the path there is nothing to move, and the second try follows directly.
  if (Files::Exists(path)) {
    result.movedAside = MoveAside(path);
    if (result.movedAside.empty()) {
      result.error = "cannot move the damaged file aside";
      Log::Error("Cannot move " + path + " aside; the " + label + " stays closed");
      return result;
    }
    Log::Warning("Moved the damaged " + label + " to " + result.movedAside);
  }
  // The loader can run a second time here, so it must discard whatever it gathered from the
  // damaged file.
  result.db = TryOpen(path, load, error);
  if (!result.db) {
    result.error = error;
    Log::Error("Cannot create a fresh " + label + " at " + path + ": " + error);
  }
  return result;
}

void Close(sqlite3* db) { sqlite3_close(db); }

bool ReadAll(sqlite3* db, const std::string& path, StoredRows& rows, std::string& error) {
  rows.clear();
  Statement select(db, "SELECT key, kind, value FROM kv");
  if (!select.valid()) {
    error = sqlite3_errmsg(db);
    return false;
  }
  auto text = [&select](int column) {
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), column));
    // The length is asked for after the text, because fetching the text may convert the value and
    // change its size. A NULL gives an empty string.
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
  // The loop also ends on an error, in which case rows may hold part of the table and must not be
  // used.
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
        // The casts select the int64 overload of Bind; a bare Kind converts equally well to int64
        // and double, which would be ambiguous.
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
