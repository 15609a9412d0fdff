#pragma once
// A cloud key-value store for tests of any folder (library `kestrova_cloud_testing`): values
// in memory, an initialisation that succeeds or fails after a chosen number of frames (or
// when the test says so), and values present from the start.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "platform/native_services/cloud_store.h"

namespace kestrova::testing {

struct TestCloudOptions {
  bool fail = false;    // the initialisation reports failure and the store stays uninitialised
  int delayFrames = 1;  // frames between Initialize and the report; 0: only on Complete()
};

class TestCloudStore : public CloudStore {
 public:
  using Value = std::variant<std::string, std::int64_t, double>;

  explicit TestCloudStore(TestCloudOptions options = {});
  ~TestCloudStore() override;

  // Values the account already holds (before or after initialisation).
  void Prefill(const std::string& key, Value value);

  void Initialize() override;
  bool IsInitialized() const override { return initialized_; }
  // Ends a pending initialisation now with the configured outcome (delayFrames 0).
  void Complete();
  int initializeCalls() const { return initializeCalls_; }

  std::string GetString(const std::string& key, const std::string& defaultValue = "") const override;
  std::int64_t GetLong(const std::string& key, std::int64_t defaultValue = 0) const override;
  double GetDouble(const std::string& key, double defaultValue = 0.0) const override;
  void SetString(const std::string& key, const std::string& value) override;
  void SetLong(const std::string& key, std::int64_t value) override;
  void SetDouble(const std::string& key, double value) override;
  bool HasKey(const std::string& key) const override;
  void DeleteAll() override;

  const std::map<std::string, Value>& values() const { return values_; }

 private:
  void Wait(int framesLeft, int generation);
  void Finish();

  TestCloudOptions options_;
  std::map<std::string, Value> values_;
  bool initialized_ = false;
  bool pending_ = false;
  int initializeCalls_ = 0;
  int generation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrova::testing
