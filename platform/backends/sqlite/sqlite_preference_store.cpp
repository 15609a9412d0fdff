/*
 * Serves preferences from a map in memory and writes each change through to an SQLite table. A
 * setter or delete first updates the map and the list of unsaved changes, then calls Flush, which
 * puts the whole list into one transaction and empties it only after the commit. When the file
 * cannot be written the list stays, reads still see the new values, and the next write, Save or
 * the destructor tries again, through Reopen if the store was opened read-only. Nothing here locks
 * the shared maps, so callers must not use one store from several threads at once.
 */
#include "platform/backends/sqlite/sqlite_preference_store.h"

#include <sqlite3.h>

#include "platform/backends/sqlite/sqlite_database.h"
#include "platform/device/application.h"
#include "platform/device/files.h"
#include "platform/log.h"

namespace kestrova {

// The prepared statements of one connection. They must be destroyed before that connection is
// closed and built again for a new one.
struct SqlitePreferenceStore::Statements {
  explicit Statements(sqlite3* db)
      : upsert(db, sqlite::kUpsertSql), remove(db, sqlite::kDeleteSql), removeAll(db, sqlite::kDeleteAllSql) {}
  sqlite::Statement upsert;
  sqlite::Statement remove;
  sqlite::Statement removeAll;
};

namespace {
// The loader keeps references to both arguments, so they must outlive it; Open uses it only while
// its own locals exist.
sqlite::Loader LoadInto(std::map<std::string, PreferenceValue, std::less<>>& values, const std::string& path) {
  return [&values, &path](sqlite3* db, std::string& error) {
    sqlite::StoredRows rows;
    if (!sqlite::ReadAll(db, path, rows, error)) return false;
    // The loader can run for several open attempts, so a successful read replaces what an earlier
    // one left.
    values.clear();
    for (auto& [key, stored] : rows) {
      if (auto* text = std::get_if<std::string>(&stored))
        values[key] = std::move(*text);
      else if (auto* integer = std::get_if<std::int64_t>(&stored))
        values[key] = static_cast<std::int32_t>(*integer);
      else
        values[key] = static_cast<float>(std::get<double>(stored));
    }
    return true;
  };
}

}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::string& path) {
  Values values;
  auto opened = sqlite::OpenKeyValueFile(path, "preference store", LoadInto(values, path));
  // A read-only result is accepted even with a null connection: the store then works from memory
  // until Reopen succeeds.
  if (!opened.db && !opened.readOnly) return nullptr;
  return std::unique_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore(
      path, opened.db, !opened.readOnly, opened.error, std::move(opened.movedAside), std::move(values)));
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenDefault() {
  return Open(Files::Join(Application::persistentDataPath(), kFileName));
}

// Statements exist only for a writable connection. Otherwise the reason is kept at once, so a
// first Flush failing for the same reason does not log it again.
SqlitePreferenceStore::SqlitePreferenceStore(std::string path, sqlite3* db, bool writable, std::string problem,
                                             std::string movedAside, Values values)
    : path_(std::move(path)),
      movedAside_(std::move(movedAside)),
      db_(db),
      writable_(writable),
      statements_(writable ? std::make_unique<Statements>(db) : nullptr),
      values_(std::move(values)),
      unsavedReason_(writable ? std::string() : std::move(problem)) {}

// Makes a last attempt to save waiting changes; those that still fail are lost with the object.
// The statements go before the connection they belong to.
SqlitePreferenceStore::~SqlitePreferenceStore() {
  if (!unsaved_.empty() || unsavedDeleteAll_) Flush();
  statements_.reset();
  sqlite::Close(db_);
}

// A key holding another type gives the default, with no conversion: after SetInt("a", 3),
// GetString("a", "x") returns "x". The other getters work the same way.
std::string SqlitePreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* value = std::get_if<std::string>(&it->second);
  return value ? *value : defaultValue;
}

std::int32_t SqlitePreferenceStore::GetInt(const std::string& key, std::int32_t defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* value = std::get_if<std::int32_t>(&it->second);
  return value ? *value : defaultValue;
}

float SqlitePreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* value = std::get_if<float>(&it->second);
  return value ? *value : defaultValue;
}

bool SqlitePreferenceStore::HasKey(const std::string& key) const { return values_.find(key) != values_.end(); }

// The new connection is opened before the old one is closed, so a failure leaves the store as it
// was.
bool SqlitePreferenceStore::Reopen(std::string& error) {
  // The values in memory are the newer ones: what the file holds is only checked.
  auto check = [this](sqlite3* db, std::string& e) {
    sqlite::StoredRows rows;
    return sqlite::ReadAll(db, path_, rows, e);
  };
  sqlite3* db = sqlite::OpenWritable(path_, check, error);
  if (!db) return false;
  statements_.reset();
  sqlite::Close(db_);
  db_ = db;
  writable_ = true;
  statements_ = std::make_unique<Statements>(db_);
  return true;
}

bool SqlitePreferenceStore::Flush() {
  if (unsaved_.empty() && !unsavedDeleteAll_) return true;
  std::string error;
  // A store already writable retries on its present connection.
  bool ok = writable_ || Reopen(error);
  if (ok)
    ok = sqlite::InTransaction(
        db_,
        [this](std::string& e) {
          // The table is emptied before the changes are written, since DeleteAll drops older
          // changes and whatever is listed now came after it. DeleteAll followed by SetInt("a", 1)
          // while the disk is full ends with just "a" in the file.
          if (unsavedDeleteAll_ && !statements_->removeAll.Run(e)) return false;
          for (const auto& [key, value] : unsaved_) {
            sqlite::Statement& statement = value ? statements_->upsert : statements_->remove;
            if (value)
              sqlite::BindUpsert(statement, key, Widen(*value));
            else
              statement.Bind(1, key);
            if (!statement.Run(e)) return false;
          }
          return true;
        },
        error);
  if (!ok) {
    // Logged only when the reason differs from the last one, so a disk that stays full does not
    // add a line at every retry.
    if (error != unsavedReason_)
      Log::Error("Preference store " + path_ + ": " + std::to_string(unsaved_.size()) + " change(s) not saved yet (" +
                 error + "); they are kept and retried");
    unsavedReason_ = error;
    return false;
  }
  if (!unsavedReason_.empty()) Log::Info("Preference store " + path_ + ": the waiting changes are saved");
  unsaved_.clear();
  unsavedDeleteAll_ = false;
  unsavedReason_.clear();
  return true;
}

// The list keeps one entry per key, so setting "a" to 1 and then 2 while the file cannot be
// written later writes only 2. The result covers all waiting changes: false means at least one
// transaction's worth, older changes included, is still in memory.
bool SqlitePreferenceStore::SetAll(const PreferenceChanges& changes) {
  for (const auto& [key, value] : changes) {
    values_[key] = value;
    unsaved_[key] = value;
  }
  return Flush();
}

bool SqlitePreferenceStore::SetString(const std::string& key, const std::string& value) {
  return SetAll({{key, value}});
}
bool SqlitePreferenceStore::SetInt(const std::string& key, std::int32_t value) { return SetAll({{key, value}}); }
bool SqlitePreferenceStore::SetFloat(const std::string& key, float value) { return SetAll({{key, value}}); }

bool SqlitePreferenceStore::DeleteKey(const std::string& key) {
  values_.erase(key);
  // Listed even when the map had no such key; an empty optional makes Flush run the delete
  // statement.
  unsaved_[key] = std::nullopt;
  return Flush();
}

bool SqlitePreferenceStore::DeleteAll() {
  values_.clear();
  // Earlier waiting changes would be wiped by the delete anyway, so they are dropped.
  unsaved_.clear();
  unsavedDeleteAll_ = true;
  return Flush();
}

bool SqlitePreferenceStore::Save() {
  if (!Flush()) return false;
  // Flush can succeed on a read-only store when nothing is waiting; there is then no writable
  // connection to checkpoint.
  if (!writable_) return true;
  // Every write is already committed; a checkpoint only folds the log into the main file.
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK)
    Log::Error("Preference store " + path_ + ": cannot fold its log into the file: " + sqlite3_errstr(rc));
  return rc == SQLITE_OK;
}

}  // namespace kestrova
