#pragma once
// Everything the server can be told, from the settings file and the command line.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "services/storage.h"

namespace kestrova::services {

struct ServerSettings {
  std::string address = "127.0.0.1";  // loopback unless told otherwise
  int port = 8420;
  int threads = 64;                // one connection per thread at a time
  std::string storage = "sqlite";  // "sqlite" or "redis"
  std::string database = "kestrova-services.db";
  std::string redis = "127.0.0.1:6379";
  std::string redisPrefix = "kestrova:";
  std::string geoipDatabase = "/usr/share/GeoIP/GeoIP.dat";
  std::string geoipDatabase6 = "/usr/share/GeoIP/GeoIPv6.dat";
  std::vector<std::string> trustedProxies;  // peers whose X-Forwarded-For is believed
  std::size_t maxBodyBytes = 16 * 1024;
  int readTimeoutSeconds = 5;
  int writeTimeoutSeconds = 5;
  int keepAliveSeconds = 5;
  int tokenDays = 30;
  std::string recordsDir;  // the game's records; challenges there become leaderboards
  std::map<std::string, ScoreOrder> leaderboards;
};

// Reads a JSON settings file over `settings`. Returns an error text, empty on success.
std::string LoadSettingsFile(const std::string& path, ServerSettings& settings);
// Adds a leaderboard "<challenge>_BE" for every record object that has a "name" and a
// boolean "higherScoreIsBetter", in every .json file under `dir`. Returns an error text.
std::string LoadLeaderboardsFromRecords(const std::string& dir, ServerSettings& settings);
// Checks the values that cannot be right whatever the source. Returns an error text.
std::string ValidateSettings(const ServerSettings& settings);

}  // namespace kestrova::services
