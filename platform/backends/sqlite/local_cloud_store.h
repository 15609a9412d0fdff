#pragma once
// The cloud key-value store of a local account: one SQLite file per account in the data
// folder ("cloud-<account>.sqlite", the account id hex-escaped where it is not [A-Za-z0-9_-]).
// Initialize loads the file on a worker thread and reports on the main thread. Writes change
// memory at once and reach the file in order on the store's own writer thread; destroying
// the store waits for them. A file that does not open as a sane store is moved aside
// (never deleted) and the account starts empty.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/native_services/cloud_store.h"

struct sqlite3;

namespace kestrova {

class LocalCloudStore : public CloudStore {
 public:
  // `folder` empty: Application::persistentDataPath().
  explicit LocalCloudStore(std::string accountId, std::string folder = "");
  ~LocalCloudStore() override;

  void Initialize() override;
  bool IsInitialized() const override { return initialized_; }

  std::string GetString(const std::string& key, const std::string& defaultValue = "") const override;
  std::int64_t GetLong(const std::string& key, std::int64_t defaultValue = 0) const override;
  double GetDouble(const std::string& key, double defaultValue = 0.0) const override;
  void SetString(const std::string& key, const std::string& value) override;
  void SetLong(const std::string& key, std::int64_t value) override;
  void SetDouble(const std::string& key, double value) override;
  void SetAll(const std::vector<std::pair<std::string, Value>>& values) override;
  bool HasKey(const std::string& key) const override;
  void DeleteAll() override;

  const std::string& path() const { return path_; }
  // Blocks until every write queued so far is in the file (tests, shutdown).
  void Flush();
  // The file name an account gets.
  static std::string FileNameFor(const std::string& accountId);

 private:
  using Values = std::map<std::string, Value, std::less<>>;
  // A change made while the file is loading, replayed over what the file held.
  struct Change {
    std::string key;  // empty with deleteAll
    Value value;
    bool deleteAll = false;
  };
  void Apply(const Change& change);
  void Remember(const Change& change);
  // Runs `job` on the writer thread, after every job queued before it.
  void Enqueue(std::function<void()> job);
  void RunWriter();
  // Writer thread only.
  bool EnsureOpen();
  void WriteChanges(const std::vector<Change>& changes);

  std::string path_;
  bool initialized_ = false;
  bool initializing_ = false;
  Values values_;
  std::vector<Change> changesWhileLoading_;
  // Read by completions posted to the main thread, so a destroyed store is left alone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  sqlite3* db_ = nullptr;  // writer thread only

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace kestrova
