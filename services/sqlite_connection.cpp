/*
 * Wraps SQLite's C calls so that failures become StorageError and prepared statements are reused.
 * The connection owns the statements and a SqliteStatement borrows one for a scope: Prepare, Bind
 * from index 1, Step, then read columns from 0. Connections are opened without SQLite's own mutex,
 * so two threads must not use one at the same time.
 */
#include "services/sqlite_connection.h"

#include <sqlite3.h>

#include "services/storage.h"

namespace kestrova::services {
namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw StorageError(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

void Check(sqlite3_stmt* stmt, int rc) {
  if (rc != SQLITE_OK) Fail(sqlite3_db_handle(stmt), "bind");
}

}  // namespace

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
  Check(stmt_, sqlite3_bind_int64(stmt_, index, value));
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, double value) {
  Check(stmt_, sqlite3_bind_double(stmt_, index, value));
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end before Step.
  Check(stmt_, sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
  return *this;
}

bool SqliteStatement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Copied first, because the reset can change the connection's message.
  std::string message = sqlite3_errmsg(sqlite3_db_handle(stmt_));
  sqlite3_reset(stmt_);
  throw StorageError("step: " + message);
}

void SqliteStatement::Run() {
  while (Step()) {
  }
}

std::int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
double SqliteStatement::Real(int column) const { return sqlite3_column_double(stmt_, column); }
int SqliteStatement::Type(int column) const { return sqlite3_column_type(stmt_, column); }

std::string SqliteStatement::Text(int column) const {
  // NULL reads as an empty string. The byte count is taken after the conversion to text, so it
  // fits the UTF-8 form and keeps embedded zeros.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

void SqliteStatement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

SqliteConnection::SqliteConnection(const std::string& path) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // A failed open can still hand back a handle; it is closed here because no destructor runs
    // after a throwing constructor.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw StorageError("cannot open " + path + ": " + message);
  }
  sqlite3_busy_timeout(db_, 5000);
}

SqliteConnection::~SqliteConnection() {
  // Statements go first: sqlite3_close refuses while one is left.
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

SqliteStatement SqliteConnection::Prepare(const char* sql) {
  // The cache key is the pointer, not the text, so the SQL must stay at its address as long as the
  // connection lives. Preparing the same literal again resets a statement still in use.
  auto found = statements_.find(sql);
  if (found == statements_.end()) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) Fail(db_, "prepare");
    found = statements_.emplace(sql, stmt).first;
  }
  sqlite3_reset(found->second);
  sqlite3_clear_bindings(found->second);
  return SqliteStatement(found->second);
}

void SqliteConnection::Execute(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw StorageError(message);
  }
}

std::int64_t SqliteConnection::Changes() const { return sqlite3_changes64(db_); }

}  // namespace kestrova::services
