/*
 * A key-value store that answers reads from a map in memory and leaves the SQLite work to one
 * writer thread. Setters change the map at once and queue a job; the single thread runs jobs in
 * the order queued, so the file sees writes in call order. The map has no lock and belongs to the
 * main thread, where load results are also applied, while the mutex guards the job queue and its
 * flags. The database handle is used by jobs, and by the destructor once the thread has ended.
 */
#include "platform/backends/sqlite/local_cloud_store.h"

#include <sqlite3.h>

#include <cctype>

#include "platform/backends/sqlite/sqlite_database.h"
#include "platform/device/application.h"
#include "platform/device/files.h"
#include "platform/log.h"
#include "platform/threads/main_thread.h"

namespace kestrova {

namespace {

// The stored type must match exactly, with no conversion: after SetDouble("x", 3.0), GetLong("x",
// 7) returns 7 although HasKey("x") is true.
template <class T, class Map>
T Read(const Map& values, const std::string& key, const T& defaultValue) {
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const auto* value = std::get_if<T>(&it->second);
  return value ? *value : defaultValue;
}

}  // namespace

// Turns an account id into a file name, writing other bytes as % and two hex digits: "a.b" gives
// "cloud-a%2eb.sqlite". The % sign is itself escaped, so different ids cannot give the same name.
// The loop uses unsigned char because isalnum is undefined for negative values.
std::string LocalCloudStore::FileNameFor(const std::string& accountId) {
  static const char* digits = "0123456789abcdef";
  std::string name = "cloud-";
  for (unsigned char c : accountId) {
    if (std::isalnum(c) || c == '_' || c == '-') {
      name += static_cast<char>(c);
    } else {
      name += '%';
      name += digits[c >> 4];
      name += digits[c & 15];
    }
  }
  return name + ".sqlite";
}

LocalCloudStore::LocalCloudStore(std::string accountId, std::string folder)
    : path_(Files::Join(folder.empty() ? Application::persistentDataPath() : folder, FileNameFor(accountId))),
      writer_([this] { RunWriter(); }) {}

LocalCloudStore::~LocalCloudStore() {
  *alive_ = false;
  {
    // Set under the lock so that the writer cannot miss it between testing its condition and going
    // to sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // The writer finishes the queued jobs before it ends. Those jobs use this object and the
  // database, so closing has to wait for the join.
  writer_.join();
  sqlite::Close(db_);
}

void LocalCloudStore::Initialize() {
  if (initializing_) return;
  if (initialized_) {
    // The shared flag is captured by value and outlives the store, so a callback that runs after
    // destruction sees false and leaves the object alone.
    MainThread::Post([this, alive = alive_] {
      if (*alive) NotifyReady(true);
    });
    return;
  }
  initializing_ = true;
  changesWhileLoading_.clear();
  Enqueue([this, alive = alive_] {
    auto rows = std::make_shared<sqlite::StoredRows>();
    std::string error;
    bool ok = EnsureOpen() && sqlite::ReadAll(db_, path_, *rows, error);
    if (!error.empty()) Log::Error("Cannot read the local cloud store " + path_ + ": " + error);
    MainThread::Post([this, alive, rows, ok] {
      if (!*alive) return;
      // Cleared before the replay below: Apply would otherwise append to changesWhileLoading_
      // while the loop walks it.
      initializing_ = false;
      if (ok) {
        values_.clear();
        for (auto& [key, value] : *rows) values_[key] = std::move(value);
        // The rows were read before these changes were written, so they are laid over the loaded
        // values again. Without this, a key set during loading would fall back to its old value.
        // The replay also queues the writes a second time, in the same order.
        for (const auto& change : changesWhileLoading_) Apply(change);
        initialized_ = true;
      }
      changesWhileLoading_.clear();
      NotifyReady(ok);
    });
  });
}

// Called from writer jobs only. A failed open leaves the handle null, so the next job tries again.
bool LocalCloudStore::EnsureOpen() {
  if (db_) return true;
  // Reads every row and discards them; only whether the read succeeds matters here.
  auto check = [this](sqlite3* db, std::string& error) {
    sqlite::StoredRows rows;
    return sqlite::ReadAll(db, path_, rows, error);
  };
  db_ = sqlite::OpenKeyValueFile(path_, "local cloud store", check).db;
  return db_ != nullptr;
}

std::string LocalCloudStore::GetString(const std::string& key, const std::string& defaultValue) const {
  return Read<std::string>(values_, key, defaultValue);
}

std::int64_t LocalCloudStore::GetLong(const std::string& key, std::int64_t defaultValue) const {
  return Read<std::int64_t>(values_, key, defaultValue);
}

double LocalCloudStore::GetDouble(const std::string& key, double defaultValue) const {
  return Read<double>(values_, key, defaultValue);
}

bool LocalCloudStore::HasKey(const std::string& key) const { return values_.find(key) != values_.end(); }

void LocalCloudStore::SetString(const std::string& key, const std::string& value) { Apply({key, value}); }
void LocalCloudStore::SetLong(const std::string& key, std::int64_t value) { Apply({key, value}); }
void LocalCloudStore::SetDouble(const std::string& key, double value) { Apply({key, value}); }
// Only the flag counts here; the key and value are placeholders that WriteChanges does not bind.
void LocalCloudStore::DeleteAll() { Apply({"", std::string(), true}); }

void LocalCloudStore::Remember(const Change& change) {
  if (change.deleteAll)
    values_.clear();
  else
    values_[change.key] = change.value;
  if (initializing_) changesWhileLoading_.push_back(change);
}

void LocalCloudStore::Apply(const Change& change) {
  Remember(change);
  Enqueue([this, change] { WriteChanges({change}); });
}

// Queues the whole set as one job and one transaction, where separate setters would make one each.
void LocalCloudStore::SetAll(const std::vector<std::pair<std::string, Value>>& values) {
  std::vector<Change> changes;
  for (const auto& [key, value] : values) changes.push_back({key, value});
  for (const Change& change : changes) Remember(change);
  Enqueue([this, changes] { WriteChanges(changes); });
}

void LocalCloudStore::WriteChanges(const std::vector<Change>& changes) {
  const std::string first = changes.empty() ? std::string() : changes.front().key;
  if (!EnsureOpen()) {
    Log::Error("Local cloud store " + path_ + " is closed; \"" + first + "\" was not written");
    return;
  }
  std::string error;
  const bool ok = sqlite::InTransaction(
      db_,
      [this, &changes](std::string& e) {
        for (const Change& change : changes) {
          sqlite::Statement statement(db_, change.deleteAll ? sqlite::kDeleteAllSql : sqlite::kUpsertSql);
          if (!change.deleteAll) sqlite::BindUpsert(statement, change.key, change.value);
          // The first failing statement ends the batch, and its error text reaches the log line
          // below.
          if (!statement.Run(e)) return false;
        }
        return true;
      },
      error);
  if (!ok) Log::Error("Local cloud store " + path_ + ": cannot write \"" + first + "\": " + error);
}

void LocalCloudStore::Enqueue(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void LocalCloudStore::Flush() {
  std::unique_lock lock(mutex_);
  // A running job has already left the queue, so an empty queue alone does not mean the work is
  // done. Calling this from inside a job would wait forever, because busy_ stays true until that
  // job returns.
  drained_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void LocalCloudStore::RunWriter() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) break;  // stopping, and every queued write is done
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    // The job runs without the lock, so callers can queue more work while the disk is busy.
    lock.unlock();
    job();
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) drained_.notify_all();
  }
  drained_.notify_all();
}

}  // namespace kestrova
