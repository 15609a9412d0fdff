#pragma once
// The device preference store in one SQLite file. Journal in WAL mode with synchronous=FULL:
// every write is its own transaction and is on disk when Set* returns true, so a process
// killed at any moment keeps every write it reported done. Values are read from memory.
//
// A file that fails its integrity check is logged, renamed aside with a timestamp suffix
// ("prefs.sqlite.corrupt-20260101-120000") and replaced by a fresh store. A healthy file that
// cannot be written (a full disk, a read-only profile) is kept and read; changes are held in
// memory, retried at every later write and Save, and the write reports false until they land.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/device/preference_store.h"

struct sqlite3;

namespace kestrova {

class SqlitePreferenceStore : public PreferenceStore {
 public:
  // The default file name in the persistent data folder.
  static constexpr const char* kFileName = "prefs.sqlite";

  // Opens (or creates) the store at `path`; null only when even a fresh file cannot be made
  // (for example an unwritable folder), which is logged.
  static std::unique_ptr<SqlitePreferenceStore> Open(const std::string& path);
  // Application::persistentDataPath() + "/prefs.sqlite".
  static std::unique_ptr<SqlitePreferenceStore> OpenDefault();
  ~SqlitePreferenceStore() override;

  std::string GetString(const std::string& key, const std::string& defaultValue = "") const override;
  std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const override;
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const override;
  bool SetString(const std::string& key, const std::string& value) override;
  bool SetInt(const std::string& key, std::int32_t value) override;
  bool SetFloat(const std::string& key, float value) override;
  bool SetAll(const PreferenceChanges& changes) override;
  bool HasKey(const std::string& key) const override;
  bool DeleteKey(const std::string& key) override;
  bool DeleteAll() override;
  bool Save() override;

  const std::string& path() const { return path_; }
  // Where a corrupt file was moved at open; empty when none was.
  const std::string& movedAsidePath() const { return movedAside_; }
  // Why changes are waiting ("the disk is full"); empty when everything is in the file.
  const std::string& unsavedReason() const { return unsavedReason_; }

 private:
  using Value = PreferenceValue;
  using Values = std::map<std::string, Value, std::less<>>;
  struct Statements;
  SqlitePreferenceStore(std::string path, sqlite3* db, bool writable, std::string problem, std::string movedAside,
                        Values values);
  // Writes every held-back change in one transaction, reopening the file for writing first
  // when it could not be written before.
  bool Flush();
  bool Reopen(std::string& error);

  std::string path_;
  std::string movedAside_;
  sqlite3* db_;
  bool writable_;
  std::unique_ptr<Statements> statements_;
  Values values_;
  // Changes not yet in the file: a value, or none for a deleted key.
  std::map<std::string, std::optional<Value>, std::less<>> unsaved_;
  bool unsavedDeleteAll_ = false;
  std::string unsavedReason_;
};

}  // namespace kestrova
