/*
 * Serves reads from a map filled at open and sends changes to SQLite first, touching the map only
 * after the statement succeeds, so a failed write leaves the old value readable. The file holds
 * 64-bit integers and doubles while the map holds 32-bit integers and floats: Write widens them
 * and the loader in Open narrows them back. SQL failures after opening go through Report, which
 * logs them and returns the outcome. The map has no lock, so calls on one store must not overlap.
 */
#include "platform/backends/sqlite/sqlite_preference_store.h"

#include <sqlite3.h>

#include <type_traits>

#include "platform/backends/sqlite/sqlite_database.h"
#include "platform/device/application.h"
#include "platform/device/files.h"
#include "platform/log.h"

namespace kestrova {

// Prepared once and reused for every change. They belong to the connection and must be destroyed
// before it closes.
struct SqlitePreferenceStore::Statements {
  explicit Statements(sqlite3* db)
      : upsert(db, sqlite::kUpsertSql), remove(db, sqlite::kDeleteSql), removeAll(db, sqlite::kDeleteAllSql) {}
  sqlite::Statement upsert;
  sqlite::Statement remove;
  sqlite::Statement removeAll;
};

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::string& path) {
  std::map<std::string, Value, std::less<>> values;
  // Returning false makes the open treat the file as damaged. The loader may then run again on the
  // fresh file, hence the clear before filling the map.
  auto load = [&values, &path](sqlite3* db, std::string& error) {
    sqlite::StoredRows rows;
    if (!sqlite::ReadAll(db, path, rows, error)) return false;
    values.clear();
    // Narrowing restores what Write stored: 0.1f widened to double and cut back to float is the
    // same float.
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
  auto opened = sqlite::OpenKeyValueFile(path, "preference store", load);
  if (!opened.db) return nullptr;
  // The constructor is private, so make_unique cannot call it. From here the store owns the
  // connection.
  return std::unique_ptr<SqlitePreferenceStore>(
      new SqlitePreferenceStore(path, opened.db, std::move(opened.movedAside), std::move(values)));
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenDefault() {
  return Open(Files::Join(Application::persistentDataPath(), kFileName));
}

SqlitePreferenceStore::SqlitePreferenceStore(std::string path, sqlite3* db, std::string movedAside,
                                             std::map<std::string, Value, std::less<>> values)
    : path_(std::move(path)),
      movedAside_(std::move(movedAside)),
      db_(db),
      statements_(std::make_unique<Statements>(db)),
      values_(std::move(values)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  // Members are destroyed only after this body ends, so without the reset the statements would
  // still exist at Close, and SQLite would refuse to close the connection.
  statements_.reset();
  sqlite::Close(db_);
}

std::string SqlitePreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // A value of another type gives the default, although HasKey is true for it: after SetInt,
  // GetString on that key returns defaultValue. GetInt and GetFloat follow the same rule.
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

// Hands ok back unchanged, so a caller can log and test a result in one expression.
bool SqlitePreferenceStore::Report(bool ok, const std::string& what, const std::string& key, const std::string& error) {
  if (!ok) Log::Error("Preference store " + path_ + ": cannot " + what + " \"" + key + "\": " + error);
  return ok;
}

bool SqlitePreferenceStore::Write(const std::string& key, const Value& value) {
  // The upsert knows only text, 64-bit integers and doubles; both widenings keep the number
  // exactly.
  sqlite::StoredValue stored = std::visit(
      [](const auto& v) -> sqlite::StoredValue {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>)
          return v;
        else if constexpr (std::is_same_v<T, std::int32_t>)
          return static_cast<std::int64_t>(v);
        else
          return static_cast<double>(v);
      },
      value);
  sqlite::BindUpsert(statements_->upsert, key, stored);
  std::string error;
  // Report takes error by reference, so it sees the text that Run fills in while the arguments are
  // evaluated.
  if (!Report(statements_->upsert.Run(error), "store", key, error)) return false;
  values_[key] = value;
  return true;
}

bool SqlitePreferenceStore::SetString(const std::string& key, const std::string& value) { return Write(key, value); }
bool SqlitePreferenceStore::SetInt(const std::string& key, std::int32_t value) { return Write(key, value); }
bool SqlitePreferenceStore::SetFloat(const std::string& key, float value) { return Write(key, value); }

// Deleting a key that does not exist succeeds, since a DELETE that matches no row still runs to
// completion.
bool SqlitePreferenceStore::DeleteKey(const std::string& key) {
  auto& remove = statements_->remove;
  remove.Bind(1, key);
  std::string error;
  if (!Report(remove.Run(error), "delete", key, error)) return false;
  values_.erase(key);
  return true;
}

bool SqlitePreferenceStore::DeleteAll() {
  std::string error;
  // This statement has no parameters; "(all keys)" only fills the key's place in the log line.
  if (!Report(statements_->removeAll.Run(error), "delete", "(all keys)", error)) return false;
  values_.clear();
  return true;
}

bool SqlitePreferenceStore::Save() {
  // Every write is already committed; a checkpoint only folds the log into the main file.
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  // A passive checkpoint does not wait for readers or writers and may fold in only part of the
  // log, so true means that no error occurred, not that the log is empty.
  return Report(rc == SQLITE_OK, "save", "(checkpoint)", sqlite3_errstr(rc));
}

}  // namespace kestrova
