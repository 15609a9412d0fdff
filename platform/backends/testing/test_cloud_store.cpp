/*
 * Keeps typed values in a map and plays out an initialisation whose outcome the options fix
 * beforehand. Initialize opens a numbered attempt, and Finish ends it, reached from the posted
 * countdown or from Complete. Reads and writes go straight to the map, whether or not the store is
 * initialised.
 */
#include "platform/backends/testing/test_cloud_store.h"

#include "platform/threads/main_thread.h"

namespace kestrova::testing {

namespace {

template <class T>
T Read(const std::map<std::string, TestCloudStore::Value>& values, const std::string& key, const T& defaultValue) {
  // The type must match exactly, with no conversion: a key set with SetLong reads as the default
  // through GetDouble.
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const auto* value = std::get_if<T>(&it->second);
  return value ? *value : defaultValue;
}

}  // namespace

TestCloudStore::TestCloudStore(TestCloudOptions options) : options_(options) {}

TestCloudStore::~TestCloudStore() { *alive_ = false; }

void TestCloudStore::Prefill(const std::string& key, Value value) { values_[key] = std::move(value); }

void TestCloudStore::Initialize() {
  ++initializeCalls_;
  if (pending_) return;
  pending_ = true;
  // A countdown left over from an attempt that Complete ended sees a newer number and stops, so it
  // can't finish this attempt early.
  int generation = ++generation_;
  if (options_.delayFrames > 0) Wait(options_.delayFrames, generation);
}

// Each main-thread drain is one frame, so re-posting counts frames down.
void TestCloudStore::Wait(int framesLeft, int generation) {
  // The copied alive_ outlives the store and is tested first, because the other checks read
  // members.
  MainThread::Post([this, alive = alive_, framesLeft, generation] {
    if (!*alive || generation != generation_ || !pending_) return;
    if (framesLeft > 1)
      Wait(framesLeft - 1, generation);
    else
      Finish();
  });
}

void TestCloudStore::Complete() {
  if (pending_) Finish();
}

void TestCloudStore::Finish() {
  // Cleared before the notification, so a listener may call Initialize again.
  pending_ = false;
  initialized_ = !options_.fail;
  NotifyReady(!options_.fail);
}

std::string TestCloudStore::GetString(const std::string& key, const std::string& defaultValue) const {
  return Read<std::string>(values_, key, defaultValue);
}
std::int64_t TestCloudStore::GetLong(const std::string& key, std::int64_t defaultValue) const {
  return Read<std::int64_t>(values_, key, defaultValue);
}
double TestCloudStore::GetDouble(const std::string& key, double defaultValue) const {
  return Read<double>(values_, key, defaultValue);
}
void TestCloudStore::SetString(const std::string& key, const std::string& value) { values_[key] = value; }
void TestCloudStore::SetLong(const std::string& key, std::int64_t value) { values_[key] = value; }
void TestCloudStore::SetDouble(const std::string& key, double value) { values_[key] = value; }
bool TestCloudStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }
void TestCloudStore::DeleteAll() { values_.clear(); }

}  // namespace kestrova::testing
