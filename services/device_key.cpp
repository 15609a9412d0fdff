/*
 * Picks the key for device hashes and refuses to return one that disagrees with the store. For
 * storage other than redis it is loaded or created locally and the store is not asked. On redis
 * the key comes from the operator's file and is compared with the plain key, if the store holds
 * one, and then with the shared fingerprint. Each failed check throws before anything is deleted.
 */
#include "services/device_key.h"

#include <unistd.h>

#include <stdexcept>

#include "services/secrets.h"

namespace kestrova::services {

std::string DeviceKeyFingerprintOf(const std::string& key) { return KeyedHash(key, "kestrova-device-key-check"); }

std::string SettleDeviceKey(const ServerSettings& settings, Storage& storage, EventLog& log) {
  if (settings.storage != "redis") return LoadOrCreateKey(DeviceKeyPath(settings));
  const std::string& path = settings.deviceKeyFile;
  if (path.empty()) throw std::runtime_error("on redis every server needs the same --device-key-file; see README");
  std::string plain = storage.PlainDeviceKey();
  std::string key;
  if (::access(path.c_str(), F_OK) == 0) {
    key = LoadKey(path);
  } else if (settings.createDeviceKey) {
    // The key earlier servers kept in Redis, so their players keep their accounts.
    key = CreateKeyFile(path, plain.empty() ? NewToken() : plain);
  } else {
    throw std::runtime_error(path +
                             " is missing: copy the key file of the other servers here, or start the first "
                             "server with --create-device-key");
  }
  if (!plain.empty() && plain != key)
    throw std::runtime_error("redis still holds the device key of earlier servers and " + path +
                             " holds another; move " + path +
                             " away and start with --create-device-key to keep "
                             "their players' accounts");
  std::string fingerprint = DeviceKeyFingerprintOf(key);
  // The call takes this server's fingerprint and hands back the one to match; any difference ends
  // the start.
  if (storage.DeviceKeyFingerprint(fingerprint) != fingerprint)
    throw std::runtime_error(path +
                             " is not the key of the other servers on this redis (its fingerprint differs): every "
                             "server needs the same --device-key-file");
  // By now the file holds the same key as the store, so deleting the stored copy loses nothing.
  if (!plain.empty()) {
    storage.ForgetPlainDeviceKey();
    log.Write(
        "info", "key",
        {{"message", "the device key earlier servers kept in redis moved to " + path + " and was deleted there"}});
  }
  return key;
}

}  // namespace kestrova::services
