#pragma once
// Everything the server can be told, from the settings file and the command line.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "services/storage.h"

namespace kestrova::services {

// The scores a leaderboard takes; anything outside is refused and stores nothing.
struct ScoreRange {
  std::int64_t min = 0;
  std::int64_t max = std::numeric_limits<std::int64_t>::max();
  bool operator==(const ScoreRange&) const = default;
};

struct ServerSettings {
  std::string address = "127.0.0.1";  // loopback unless told otherwise
  int port = 8420;
  std::string portFile;            // the port in use is written here once listening (for --port 0)
  int threads = 64;                // workers running requests; connections wait in the event loops
  std::string storage = "sqlite";  // "sqlite" or "redis"
  std::string database = "kestrova-services.db";
  std::string redis = "127.0.0.1:6379";
  std::string redisPrefix = "kestrova:";
  std::string geoipDatabase = "/usr/share/GeoIP/GeoIP.dat";
  std::string geoipDatabase6 = "/usr/share/GeoIP/GeoIPv6.dat";
  std::vector<std::string> trustedProxies;  // peers whose X-Forwarded-For is believed
  std::size_t maxBodyBytes = 16 * 1024;
  std::size_t maxHeaderBytes = 16 * 1024;  // request line and header lines together
  std::size_t maxHeaderLines = 100;
  int largeBodies = 16;         // requests with bodies above maxBodyBytes (runs) read at once; beyond it 503
  int readTimeoutSeconds = 5;   // a whole request, headers and body, from its first byte
  int writeTimeoutSeconds = 5;  // an answer to be taken by the client
  int keepAliveSeconds = 5;     // an idle connection between requests
  int stopGraceSeconds = 5;     // after SIGTERM, for requests still arriving or being answered
  int tokenDays = 30;
  int tokensPerDevice = 5;       // the newest live tokens an account keeps
  int tokenCacheSeconds = 60;    // a token checked against storage is believed this long
  int tokenPurgeSeconds = 600;   // expired tokens are deleted this often
  int signInsPerMinute = 60;     // per client address (per /64 for IPv6)
  std::string deviceKeyFile;     // the device-hash key, owner-only; empty: next to the database (SQLite only)
  bool createDeviceKey = false;  // on Redis, make deviceKeyFile when it is missing (the first machine)
  std::string recordsDir;        // the game's records; challenges there become leaderboards
  std::string tracksDir;         // the track chains; empty: "tracks" beside the records folder
  std::map<std::string, ScoreOrder> leaderboards;
  std::set<std::string> speedBoards;              // boards of top-speed challenges, whose values are km/h
  std::map<std::string, ScoreRange> scoreRanges;  // per leaderboard; given ones win over derived
  // Runs posted with scores: "off" ignores them, "optional" verifies those that come, "required"
  // refuses a score without its run.
  std::string verifyRuns = "optional";
  std::string gamePath;          // the game that re-simulates runs; without it runs are unverifiable
  std::string gameVersion;       // the game's version (asked of it, or given); other runs are unverifiable
  std::string runsDatabase;      // SQLite file of the runs; empty: "kestrova-runs.db" beside the database
  int verifiers = 2;             // simulations at once in this process; 0: verifiers elsewhere do them
  int verifierCpuSeconds = 120;  // CPU time of one simulation
  int verifierMemoryMb = 2048;   // address space of one simulation; 0: no limit
  int verifierWallSeconds = 300;
  int verifierStaleSeconds = 15;              // a run its verifier has not renewed this long is taken by another
  std::string verifierName;                   // this process's name among the verifiers; empty: host and process id
  std::string verifierScratch;                // where simulations get their folders; empty: the temporary folder
  std::size_t maxRunBytes = 4 * 1024 * 1024;  // an inputs file
  std::size_t maxRunSteps = 180000;           // an hour of physics steps
  std::size_t runQueue = 256;                 // runs waiting for a simulation; beyond it 503
  std::size_t runsPerPlayer = 3;              // boards with a run waiting, per player; beyond it 429
  int maxRunReloads = 5;                      // race restarts within one run
  // Steps a run of the board may take per race (its challenge's time limit, with the countdown
  // and results), from the records; a restart allows one race more.
  std::map<std::string, std::size_t> runStepLimits;
};

// The range a board takes: its own, else any whole number, but no time of zero.
ScoreRange RangeOf(const ServerSettings& settings, const std::string& board, ScoreOrder order);
// The key file of the settings: `deviceKeyFile`, or "kestrova-services.key" beside the database.
std::string DeviceKeyPath(const ServerSettings& settings);

// The largest body the transport lets through: a score post may carry a run.
std::size_t BodyLimit(const ServerSettings& settings);
// The runs file of the settings: `runsDatabase`, or "kestrova-runs.db" beside the database.
std::string RunsDatabasePath(const ServerSettings& settings);

// Reads a JSON settings file over `settings`. Returns an error text, empty on success.
std::string LoadSettingsFile(const std::string& path, ServerSettings& settings);
// Adds a leaderboard "<challenge>_BE" for every record object that has a "name" and a
// boolean "higherScoreIsBetter", in every .json file under `dir`, with the score range its
// challenge allows (see score_ranges.h) unless one is given. Returns an error text.
std::string LoadLeaderboardsFromRecords(const std::string& dir, ServerSettings& settings);
// Checks the values that cannot be right whatever the source. Returns an error text.
std::string ValidateSettings(const ServerSettings& settings);

}  // namespace kestrova::services
