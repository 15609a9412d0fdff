#pragma once
// The device preference store in one SQLite file. Journal in WAL mode with synchronous=FULL:
// every write is its own transaction and is on disk when Set* returns true, so a process
// killed at any moment keeps every write it reported done. Values are read from memory.
//
// A file that cannot be opened or fails its integrity check is logged, renamed aside with a
// timestamp suffix ("prefs.sqlite.corrupt-20260101-120000") and replaced by a fresh store.

#include <map>
#include <memory>
#include <string>
#include <variant>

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
  bool HasKey(const std::string& key) const override;
  bool DeleteKey(const std::string& key) override;
  bool DeleteAll() override;
  bool Save() override;

  const std::string& path() const { return path_; }
  // Where a corrupt file was moved at open; empty when none was.
  const std::string& movedAsidePath() const { return movedAside_; }

 private:
  using Value = std::variant<std::string, std::int32_t, float>;
  struct Statements;
  SqlitePreferenceStore(std::string path, sqlite3* db, std::string movedAside,
                        std::map<std::string, Value, std::less<>> values);
  bool Write(const std::string& key, const Value& value);
  bool Report(bool ok, const std::string& what, const std::string& key, const std::string& error);

  std::string path_;
  std::string movedAside_;
  sqlite3* db_;
  std::unique_ptr<Statements> statements_;
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace kestrova
