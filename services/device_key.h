#pragma once
// The key of the stored device hashes. One server keeps it beside its database; servers sharing
// a Redis are each given the same key file by the operator, and Redis keeps only its
// fingerprint, so a server given another key (which would make every device a new player on
// it) refuses to start.

#include <string>

#include "services/event_log.h"
#include "services/server_settings.h"
#include "services/storage.h"

namespace kestrova::services {

// The fingerprint servers compare: it tells keys apart and reveals nothing of them.
std::string DeviceKeyFingerprintOf(const std::string& key);

// The server's device key, checked against the store. A plain key earlier servers kept in the
// store moves into a new key file. Throws std::runtime_error with what the operator must do.
std::string SettleDeviceKey(const ServerSettings& settings, Storage& storage, EventLog& log);

}  // namespace kestrova::services
