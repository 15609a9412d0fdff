// The cloud-aware accessors: a value the account holds wins, otherwise the device's value (or
// the caller's default) is answered. Presence of the key says a value was set, never the value
// itself, so a 0 or a default written on purpose survives on every device. Reads never write:
// an absent key stays absent, so "never chosen" markers keep working. Writes go to both stores,
// so the device keeps a full copy.
#include "game/core/player_data.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/native_services.h"

namespace kestrova {

CloudStore* PlayerData::cloud() { return NativeServices::Current().cloudStore; }

bool PlayerData::CloudReady() {
  CloudStore* c = cloud();
  return c && c->IsInitialized();
}

std::int32_t PlayerData::GetInt(const std::string& key, std::int32_t defaultValue) const {
  std::int32_t deviceValue = PlayerPrefs::GetInt(key, defaultValue);
  if (!CloudReady() || !cloud()->HasKey(key)) return deviceValue;
  // The cloud keeps 64-bit integers; the game's values are the low 32 bits. A key of another
  // type answers the device's value.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(cloud()->GetLong(key, deviceValue)));
}

float PlayerData::GetFloat(const std::string& key, float defaultValue) const {
  float deviceValue = PlayerPrefs::GetFloat(key, defaultValue);
  if (!CloudReady() || !cloud()->HasKey(key)) return deviceValue;
  return static_cast<float>(cloud()->GetDouble(key, deviceValue));
}

std::string PlayerData::GetString(const std::string& key, const std::string& defaultValue) const {
  std::string cloudValue = CloudReady() ? cloud()->GetString(key, "") : std::string();
  // An empty string is no value, as for HasKey.
  if (cloudValue.empty()) return PlayerPrefs::GetString(key, defaultValue);
  Log::Info("Loading from cloud : " + key + " / " + cloudValue);
  return cloudValue;
}

void PlayerData::SetInt(const std::string& key, std::int32_t val) const {
  if (CloudReady()) cloud()->SetLong(key, val);
  PlayerPrefs::SetInt(key, val);
}

void PlayerData::SetFloat(const std::string& key, float val) const {
  if (CloudReady()) cloud()->SetDouble(key, val);
  PlayerPrefs::SetFloat(key, val);
}

void PlayerData::SetString(const std::string& key, const std::string& val) const {
  if (CloudReady()) cloud()->SetString(key, val);
  PlayerPrefs::SetString(key, val);
}

void PlayerData::SetAll(const PreferenceChanges& changes) const {
  if (CloudReady()) {
    std::vector<std::pair<std::string, CloudStore::Value>> values;
    for (const auto& [key, value] : changes) values.emplace_back(key, Widen(value));
    cloud()->SetAll(values);
  }
  PlayerPrefs::SetAll(changes);
}

bool PlayerData::HasKey(const std::string& key) const { return !GetString(key, "").empty(); }

void PlayerData::ResetData() {
  if (CloudReady()) cloud()->DeleteAll();
  PlayerPrefs::DeleteAll();
}

}  // namespace kestrova
