/*
 * Mirrors the account's values in a local map and sends changes to the server through a queue.
 * Initialize signs in and then loads the map; until that has succeeded once, writes are ignored
 * and reads give their defaults. After that each setter goes through Queue, which changes the map
 * at once and appends the write, and SendNext posts the front of the queue, calling itself again
 * when an answer settles it. The callbacks hold a weak pointer to alive_ and return early if the
 * store is gone by the time they run.
 */
#include "platform/backends/services/online_cloud_store.h"

#include "platform/backends/services/main_thread_timer.h"
#include "platform/log.h"

namespace kestrova {

OnlineCloudStore::OnlineCloudStore(OnlineGameServices& services, double retryDelaySeconds)
    : services_(services), retryDelaySeconds_(retryDelaySeconds) {}

void OnlineCloudStore::Initialize() {
  // loading_ is set from here until the sign-in fails or Load gets its answer, so a second call in
  // between starts nothing and relies on the first one's NotifyReady.
  if (loading_) return;
  loading_ = true;
  std::weak_ptr<bool> alive = alive_;
  services_.SignIn([this, alive](const std::string& error) {
    if (alive.expired()) return;
    if (!error.empty()) {
      loading_ = false;
      Log::Warning("Cloud store: sign-in failed: " + error);
      NotifyReady(false);
      return;
    }
    Load();
  });
}

void OnlineCloudStore::Load() {
  std::weak_ptr<bool> alive = alive_;
  services_.Session().Call("GET", "/v1/cloud", nullptr, [this, alive](const ServicesAnswer& answer) {
    if (alive.expired()) return;
    loading_ = false;
    auto values = answer.body.is_object() ? answer.body.find("values") : answer.body.end();
    if (!answer.error.empty() || answer.body.value("ready", false) != true || values == answer.body.end() ||
        !values->is_object()) {
      Log::Warning("Cloud store: cannot load values: " + (answer.error.empty() ? "unreadable answer" : answer.error));
      NotifyReady(false);
      return;
    }
    values_.clear();
    for (const auto& [key, value] : values->items()) {
      // The getters index both fields without looking for them first, which on a const json object
      // needs the keys to exist, so an entry lacking either is left out.
      if (value.is_object() && value.contains("type") && value.contains("value")) values_[key] = value;
    }
    initialized_ = true;
    NotifyReady(true);
    SendNext();
  });
}

std::string OnlineCloudStore::GetString(const std::string& key, const std::string& defaultValue) const {
  auto found = values_.find(key);
  // The stored type has to match as well as the JSON value: a key written by SetLong gives the
  // default here, not its digits.
  if (found == values_.end() || found->second["type"] != "string" || !found->second["value"].is_string())
    return defaultValue;
  return found->second["value"].get<std::string>();
}

std::int64_t OnlineCloudStore::GetLong(const std::string& key, std::int64_t defaultValue) const {
  auto found = values_.find(key);
  if (found == values_.end() || found->second["type"] != "long" || !found->second["value"].is_number_integer())
    return defaultValue;
  return found->second["value"].get<std::int64_t>();
}

double OnlineCloudStore::GetDouble(const std::string& key, double defaultValue) const {
  auto found = values_.find(key);
  // Any JSON number will do, unlike in GetLong: a double of 2.0 may arrive written as 2 and is
  // still read as 2.0.
  if (found == values_.end() || found->second["type"] != "double" || !found->second["value"].is_number())
    return defaultValue;
  return found->second["value"].get<double>();
}

bool OnlineCloudStore::HasKey(const std::string& key) const { return values_.contains(key); }

void OnlineCloudStore::SetString(const std::string& key, const std::string& value) {
  Queue({{"key", key}, {"type", "string"}, {"value", value}});
}

void OnlineCloudStore::SetLong(const std::string& key, std::int64_t value) {
  Queue({{"key", key}, {"type", "long"}, {"value", value}});
}

void OnlineCloudStore::SetDouble(const std::string& key, double value) {
  Queue({{"key", key}, {"type", "double"}, {"value", value}});
}

void OnlineCloudStore::DeleteAll() { Queue({{"deleteAll", true}}); }

void OnlineCloudStore::Queue(nlohmann::json write) {
  // The profile writes the device store as well, so a write before initialisation loses nothing.
  if (!initialized_) {
    Log::Warning("Cloud store not initialised; write ignored");
    return;
  }
  // The map is emptied now, but the deletion waits its turn in the queue: sets queued earlier
  // still reach the server before it, and later ones after it.
  if (write.contains("deleteAll")) {
    values_.clear();
  } else {
    values_[write["key"]] = {{"type", write["type"]}, {"value", write["value"]}};
  }
  pending_.push_back(std::move(write));
  SendNext();
}

void OnlineCloudStore::SendNext() {
  // One call runs at a time, which keeps the writes in order. The front write stays in the queue
  // until its answer settles it, so a failed one is sent again from the same place and
  // PendingWrites still counts it.
  if (sending_ || pending_.empty()) return;
  sending_ = true;
  const auto& write = pending_.front();
  bool deleteAll = write.contains("deleteAll");
  std::weak_ptr<bool> alive = alive_;
  services_.Session().Call("POST", deleteAll ? "/v1/cloud/delete-all" : "/v1/cloud",
                           deleteAll ? nlohmann::json::object() : write, [this, alive](const ServicesAnswer& answer) {
                             if (alive.expired()) return;
                             sending_ = false;
                             // A 400 would fail the same way each time, so that write is dropped
                             // and the ones behind it can go. A 401 or 503 may pass later, so the
                             // write is kept.
                             bool refused = answer.status >= 400 && answer.status < 500 && answer.status != 401;
                             if (answer.error.empty() || refused) {
                               if (refused) Log::Error("Cloud store: write refused: " + answer.error);
                               pending_.pop_front();
                               SendNext();
                               return;
                             }
                             // Unreachable or signed out: keep the write and try again later.
                             Log::Warning("Cloud store: write failed (" + answer.error + "), will retry");
                             // sending_ is already false during the wait, so a new write can make
                             // the front one go out early. The SendNext of the timer then does
                             // nothing if a call is running or the queue is empty.
                             PostAfter(retryDelaySeconds_, [this, alive] {
                               if (alive.expired()) return;
                               if (services_.IsSignedIn()) return SendNext();
                               // The outcome of the sign-in is not looked at: a write that then
                               // fails with a 401 or a server error comes back to this delay.
                               services_.SignIn([this, alive](const std::string&) {
                                 if (!alive.expired()) SendNext();
                               });
                             });
                           });
}

}  // namespace kestrova
