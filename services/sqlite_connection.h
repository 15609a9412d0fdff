#pragma once
// A SQLite connection with a cache of prepared statements. SQL text is always a constant;
// every outside value goes through Bind.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kestrova::services {

// Resets its statement when it goes out of scope, so no read snapshot outlives its use.
class SqliteStatement {
 public:
  explicit SqliteStatement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~SqliteStatement() { Reset(); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  SqliteStatement& Bind(int index, std::int64_t value);
  SqliteStatement& Bind(int index, double value);
  SqliteStatement& Bind(int index, std::string_view value);
  // True while there is a row to read; false once done. Throws StorageError on failure.
  bool Step();
  // Runs to completion.
  void Run();
  std::int64_t Int(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;
  int Type(int column) const;
  void Reset();

 private:
  sqlite3_stmt* stmt_;
};

class SqliteConnection {
 public:
  explicit SqliteConnection(const std::string& path);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // A reset statement for this constant SQL, prepared once per connection.
  SqliteStatement Prepare(const char* sql);
  // For schema and transaction control only: constant text, no outside values.
  void Execute(const char* sql);
  std::int64_t Changes() const;

 private:
  sqlite3* db_ = nullptr;
  std::map<const char*, sqlite3_stmt*> statements_;
};

}  // namespace kestrova::services
