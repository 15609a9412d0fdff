// The cloud-aware accessors: the cloud value wins unless it holds the "empty" value of its
// type, in which case the device value is copied up; the device store is always written, so
// the device keeps a full copy.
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
  if (!CloudReady()) return PlayerPrefs::GetInt(key, defaultValue);
  // The cloud keeps 64-bit integers; the game's values are the low 32 bits.
  auto cloudValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(cloud()->GetLong(key, defaultValue)));
  if (cloudValue != defaultValue) return cloudValue;
  std::int32_t deviceValue = PlayerPrefs::GetInt(key, defaultValue);
  cloud()->SetLong(key, deviceValue);
  return deviceValue;
}

float PlayerData::GetFloat(const std::string& key, float defaultValue) const {
  if (!CloudReady()) return PlayerPrefs::GetFloat(key, defaultValue);
  auto cloudValue = static_cast<float>(cloud()->GetDouble(key, 0.0));
  if (cloudValue != 0) return cloudValue;
  float deviceValue = PlayerPrefs::GetFloat(key, defaultValue);
  cloud()->SetDouble(key, deviceValue);
  return deviceValue;
}

std::string PlayerData::GetString(const std::string& key, const std::string& defaultValue) const {
  if (!CloudReady()) return PlayerPrefs::GetString(key, defaultValue);
  std::string cloudValue = cloud()->GetString(key, "");
  if (cloudValue.empty()) {
    std::string deviceValue = PlayerPrefs::GetString(key, defaultValue);
    cloud()->SetString(key, deviceValue);
    return deviceValue;
  }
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

bool PlayerData::HasKey(const std::string& key) const { return !GetString(key, "").empty(); }

void PlayerData::ResetData() {
  if (CloudReady()) cloud()->DeleteAll();
  PlayerPrefs::DeleteAll();
}

}  // namespace kestrova
