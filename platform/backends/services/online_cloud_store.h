#pragma once
// The cloud key-value store on the services server. Initialize signs in if needed and loads
// the account's values; writes then change the local copy at once and go to the server one
// at a time, in order. A write the server cannot be reached for is tried again later.

#include <deque>
#include <map>
#include <memory>

#include "platform/backends/services/online_game_services.h"
#include "platform/native_services/cloud_store.h"

namespace kestrova {

class OnlineCloudStore final : public CloudStore {
 public:
  explicit OnlineCloudStore(OnlineGameServices& services, double retryDelaySeconds = 2.0);

  void Initialize() override;
  bool IsInitialized() const override { return initialized_; }
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const override;
  std::int64_t GetLong(const std::string& key, std::int64_t defaultValue = 0) const override;
  double GetDouble(const std::string& key, double defaultValue = 0.0) const override;
  void SetString(const std::string& key, const std::string& value) override;
  void SetLong(const std::string& key, std::int64_t value) override;
  void SetDouble(const std::string& key, double value) override;
  bool HasKey(const std::string& key) const override;
  void DeleteAll() override;

  // Writes not yet confirmed by the server.
  std::size_t PendingWrites() const { return pending_.size(); }

 private:
  using Value = nlohmann::json;  // {"type": ..., "value": ...}
  void Load();
  void Queue(nlohmann::json write);
  void SendNext();

  OnlineGameServices& services_;
  double retryDelaySeconds_;
  bool initialized_ = false;
  bool loading_ = false;
  std::map<std::string, Value> values_;
  std::deque<nlohmann::json> pending_;  // {"key","type","value"} or {"deleteAll": true}
  bool sending_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrova
