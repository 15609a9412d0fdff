/*
 * Fills a ServerSettings from a JSON settings file and from the game's record files, supplies
 * values derived from it, and checks the result. The functions that load or check return an error
 * text, empty on success, and a failed load can leave the settings partly changed.
 * LoadLeaderboardsFromRecords reads tracksDir and keeps score ranges that are already present, so
 * the settings file has to be loaded before it. ValidateSettings changes nothing and covers only
 * what has been loaded by the time it is called.
 */
#include "services/server_settings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "services/score_ranges.h"

namespace kestrova::services {
namespace {

using nlohmann::json;

std::string ReadJsonFile(const std::string& path, json& out) {
  std::ifstream in(path);
  if (!in) return "cannot read " + path;
  out = json::parse(in, nullptr, false);
  if (out.is_discarded()) return path + " is not JSON";
  return "";
}

template <typename T>
std::string Take(const json& object, const char* key, T& field) {
  // A missing key leaves the field as it was, so defaults and values set earlier survive. The JSON
  // library decides what a wrong type is: text for an int field is refused, while 2.5 is converted
  // to 2.
  if (!object.contains(key)) return "";
  try {
    field = object.at(key).get<T>();
  } catch (const json::exception&) {
    return std::string("setting \"") + key + "\" has the wrong type";
  }
  return "";
}

// A challenge record names its type: a top-speed run posts km/h (higher is better), every
// other type posts hundredths of a second (lower is better). An explicit
// "higherScoreIsBetter" wins over the type.
std::optional<ScoreOrder> OrderOf(const json& node) {
  if (auto higher = node.find("higherScoreIsBetter"); higher != node.end() && higher->is_boolean())
    return higher->get<bool>() ? ScoreOrder::HigherIsBetter : ScoreOrder::LowerIsBetter;
  // Other records may carry a name and a type as well; only these types make a record a challenge
  // when it has no explicit order.
  static const std::set<std::string> kTypes = {"RACE", "TIME_ATTACK", "TOP_SPEED", "DELIVERY", "TEST_DRIVE"};
  if (auto type = node.find("type"); type != node.end() && type->is_string() && kTypes.count(type->get<std::string>()))
    return *type == "TOP_SPEED" ? ScoreOrder::HigherIsBetter : ScoreOrder::LowerIsBetter;
  return std::nullopt;
}

void FindChallenges(const json& node, ServerSettings& settings, RangeFinder& ranges) {
  if (node.is_object()) {
    // Every object is noted, with or without an order, because the cars' top speeds, which the
    // ranges depend on, come from records that are no leaderboards.
    ranges.Note(node);
    auto name = node.find("name");
    if (name != node.end() && name->is_string())
      if (auto order = OrderOf(node)) {
        settings.leaderboards[name->get<std::string>() + "_BE"] = *order;
        // Goes by the type and not by the order: a RACE with "higherScoreIsBetter" set to true
        // ranks upwards but is still no speed board.
        if (node.value("type", "") == "TOP_SPEED") settings.speedBoards.insert(name->get<std::string>() + "_BE");
      }
  }
  if (node.is_structured()) {
    // Descends into objects and arrays alike, so a challenge is found at any depth, also inside
    // another challenge.
    for (const auto& child : node) FindChallenges(child, settings, ranges);
  }
}

std::string TakeRanges(const json& root, ServerSettings& settings) {
  auto ranges = root.find("score_ranges");
  if (ranges == root.end()) return "";
  if (!ranges->is_object()) return "\"score_ranges\" must map identifiers to [min, max]";
  for (const auto& [id, range] : ranges->items()) {
    // Whole numbers only: [100, 5000] passes, [100.0, 5000] does not. Whether the minimum is above
    // the maximum is left to ValidateSettings, which sees the ranges from the records too.
    if (!range.is_array() || range.size() != 2 || !range[0].is_number_integer() || !range[1].is_number_integer())
      return "score range of \"" + id + "\" must be [min, max] in whole numbers";
    settings.scoreRanges[id] = {range[0].get<std::int64_t>(), range[1].get<std::int64_t>()};
  }
  return "";
}

}  // namespace

std::string LoadSettingsFile(const std::string& path, ServerSettings& settings) {
  json root;
  if (auto error = ReadJsonFile(path, root); !error.empty()) return error;
  if (!root.is_object()) return path + ": the settings must be a JSON object";
  std::string errors;
  // The braced list is evaluated from left to right and in full before the loop starts, so each
  // key is tried even after one has failed. The order matters for the two names of the device key
  // file: "device_key_file" comes later and wins when both are given. A key that is not listed
  // here or read below is ignored without an error, so a new setting needs its own entry.
  for (auto error : {Take(root, "address", settings.address),
                     Take(root, "port", settings.port),
                     Take(root, "threads", settings.threads),
                     Take(root, "storage", settings.storage),
                     Take(root, "database", settings.database),
                     Take(root, "redis", settings.redis),
                     Take(root, "redis_prefix", settings.redisPrefix),
                     Take(root, "geoip", settings.geoipDatabase),
                     Take(root, "geoip6", settings.geoipDatabase6),
                     Take(root, "trusted_proxy", settings.trustedProxies),
                     Take(root, "max_body", settings.maxBodyBytes),
                     Take(root, "max_header", settings.maxHeaderBytes),
                     Take(root, "max_header_lines", settings.maxHeaderLines),
                     Take(root, "large_bodies", settings.largeBodies),
                     Take(root, "read_timeout", settings.readTimeoutSeconds),
                     Take(root, "write_timeout", settings.writeTimeoutSeconds),
                     Take(root, "keep_alive", settings.keepAliveSeconds),
                     Take(root, "stop_grace", settings.stopGraceSeconds),
                     Take(root, "token_days", settings.tokenDays),
                     Take(root, "tokens_per_device", settings.tokensPerDevice),
                     Take(root, "token_cache_seconds", settings.tokenCacheSeconds),
                     Take(root, "token_purge_seconds", settings.tokenPurgeSeconds),
                     Take(root, "sign_ins_per_minute", settings.signInsPerMinute),
                     Take(root, "port_file", settings.portFile),
                     Take(root, "secret", settings.deviceKeyFile),  // its name before
                     Take(root, "device_key_file", settings.deviceKeyFile),
                     Take(root, "create_device_key", settings.createDeviceKey),
                     Take(root, "records", settings.recordsDir),
                     Take(root, "tracks", settings.tracksDir),
                     Take(root, "verify_runs", settings.verifyRuns),
                     Take(root, "game", settings.gamePath),
                     Take(root, "runs_database", settings.runsDatabase),
                     Take(root, "verifiers", settings.verifiers),
                     Take(root, "verifier_cpu_seconds", settings.verifierCpuSeconds),
                     Take(root, "verifier_memory_mb", settings.verifierMemoryMb),
                     Take(root, "verifier_wall_seconds", settings.verifierWallSeconds),
                     Take(root, "max_run", settings.maxRunBytes),
                     Take(root, "max_run_steps", settings.maxRunSteps),
                     Take(root, "run_queue", settings.runQueue),
                     Take(root, "runs_per_player", settings.runsPerPlayer),
                     Take(root, "max_run_reloads", settings.maxRunReloads),
                     Take(root, "game_version", settings.gameVersion),
                     Take(root, "verifier_stale_seconds", settings.verifierStaleSeconds),
                     Take(root, "verifier_name", settings.verifierName),
                     Take(root, "verifier_scratch", settings.verifierScratch),
                     TakeRanges(root, settings)}) {
    // Only the first error is reported, with the path of the file in front.
    if (!error.empty() && errors.empty()) errors = path + ": " + error;
  }
  if (!errors.empty()) return errors;
  if (auto boards = root.find("leaderboards"); boards != root.end()) {
    if (!boards->is_object()) return path + ": \"leaderboards\" must map identifiers to \"higher\" or \"lower\"";
    for (const auto& [id, order] : boards->items()) {
      // A value that is no string, such as 1, equals neither word and ends in the error below.
      // Boards before it in the object have been stored by then.
      if (order == "higher") {
        settings.leaderboards[id] = ScoreOrder::HigherIsBetter;
      } else if (order == "lower") {
        settings.leaderboards[id] = ScoreOrder::LowerIsBetter;
      } else {
        return path + ": leaderboard \"" + id + "\" must be \"higher\" or \"lower\"";
      }
    }
  }
  return "";
}

std::string LoadLeaderboardsFromRecords(const std::string& dir, ServerSettings& settings) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return "records folder " + dir + " does not exist";
  std::filesystem::path tracks = settings.tracksDir;
  if (tracks.empty()) tracks = std::filesystem::path(dir).lexically_normal().parent_path() / "tracks";
  RangeFinder ranges(tracks.string());
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
    // Subfolders are walked too, and files with another extension are passed over.
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    json root;
    // One unreadable or broken record file ends the load with its error; boards from files read
    // before it stay in the settings.
    if (auto error = ReadJsonFile(entry.path().string(), root); !error.empty()) return error;
    FindChallenges(root, settings, ranges);
  }
  if (ec) return "cannot walk " + dir + ": " + ec.message();
  // Computed after the walk, because a car that raises the top speed may come in a later file than
  // the challenges it bounds. emplace leaves an existing entry alone, so a range from the settings
  // file wins over the derived one.
  for (const auto& [board, range] : ranges.Ranges()) settings.scoreRanges.emplace(board, range);
  for (const auto& [board, steps] : ranges.StepLimits()) settings.runStepLimits.emplace(board, steps);
  return "";
}

ScoreRange RangeOf(const ServerSettings& settings, const std::string& board, ScoreOrder order) {
  // An entry for the board, configured or derived, is used as it stands, whatever the order.
  if (auto found = settings.scoreRanges.find(board); found != settings.scoreRanges.end()) return found->second;
  ScoreRange range;
  // Lower-is-better boards hold times, and a time of 0 would be unbeatable, so the default range
  // starts at 1 for them.
  if (order == ScoreOrder::LowerIsBetter) range.min = 1;
  return range;
}

// With max_run at 1048576 bytes the run's share is 1048576 + 131072 + 1024 = 1180672, and max_body
// counts only when it is larger. At the 64 MB that ValidateSettings allows for a run, the share is
// 72 MB and 1 KB.
std::size_t BodyLimit(const ServerSettings& settings) {
  // The run travels as a JSON string: room for its escaped line breaks and the other fields.
  // The game posts its run with every score, so a server that does not verify takes the body
  // too (and ignores the run) rather than refusing the score.
  return std::max(settings.maxBodyBytes, settings.maxRunBytes + settings.maxRunBytes / 8 + 1024);
}

std::string RunsDatabasePath(const ServerSettings& settings) {
  if (!settings.runsDatabase.empty()) return settings.runsDatabase;
  // The runs go beside the main database: data/main.db gives data/kestrova-runs.db. A database
  // path without a folder gives a bare file name, which is relative to the working directory.
  return (std::filesystem::path(settings.database).parent_path() / "kestrova-runs.db").string();
}

std::string DeviceKeyPath(const ServerSettings& settings) {
  if (!settings.deviceKeyFile.empty()) return settings.deviceKeyFile;
  // Follows the database path whatever the storage is. Pointing "database" at another folder
  // therefore also changes where the key is looked for, unless the key file is set explicitly.
  return (std::filesystem::path(settings.database).parent_path() / "kestrova-services.key").string();
}

// Stops at the first rule that is broken, so several mistakes show up one call at a time.
std::string ValidateSettings(const ServerSettings& settings) {
  // Port 0 is allowed; binding to it lets the system pick a free port.
  if (settings.port < 0 || settings.port > 65535) return "port must be 0..65535";
  if (settings.threads < 1 || settings.threads > 4096) return "threads must be 1..4096";
  if (settings.storage != "sqlite" && settings.storage != "redis") return "storage must be sqlite or redis";
  if (settings.maxBodyBytes < 256) return "max_body must be at least 256";
  if (settings.maxHeaderBytes < 1024) return "max_header must be at least 1024";
  if (settings.maxHeaderLines < 8) return "max_header_lines must be at least 8";
  if (settings.largeBodies < 1) return "large_bodies must be at least 1";
  if (settings.readTimeoutSeconds < 1 || settings.writeTimeoutSeconds < 1 || settings.keepAliveSeconds < 1)
    return "time-outs must be at least 1 s";
  if (settings.stopGraceSeconds < 0) return "stop_grace must not be negative";
  if (settings.tokenDays < 1) return "token_days must be at least 1";
  if (settings.tokensPerDevice < 1) return "tokens_per_device must be at least 1";
  if (settings.tokenCacheSeconds < 0 || settings.tokenPurgeSeconds < 1)
    return "token_cache_seconds must not be negative and token_purge_seconds at least 1";
  if (settings.signInsPerMinute < 1) return "sign_ins_per_minute must be at least 1";
  for (const auto& [id, order] : settings.leaderboards) {
    // Boards from the records count with their "_BE" suffix, so a challenge name may take at most
    // 125 of the 128. The size is in bytes, and letters outside ASCII use more than one.
    if (id.empty() || id.size() > 128) return "leaderboard identifiers must be 1..128 characters";
  }
  if (settings.verifyRuns != "off" && settings.verifyRuns != "optional" && settings.verifyRuns != "required")
    return "verify_runs must be off, optional or required";
  if (settings.verifiers < 0 || settings.verifiers > 256) return "verifiers must be 0..256";
  // The pool renews its claims at a third of this time, so 1 s already means a renewal about every
  // 333 ms.
  if (settings.verifierStaleSeconds < 1) return "verifier_stale_seconds must be at least 1";
  if (settings.verifierCpuSeconds < 1 || settings.verifierWallSeconds < 1 || settings.verifierMemoryMb < 0)
    return "verifier limits must be at least 1 s (memory 0 for none)";
  // The upper bound also caps what BodyLimit can demand on account of the runs.
  if (settings.maxRunBytes < 1024 || settings.maxRunBytes > 64 * 1024 * 1024) return "max_run must be 1 KB..64 MB";
  if (settings.runQueue < 1 || settings.runsPerPlayer < 1) return "run_queue and runs_per_player must be at least 1";
  if (settings.maxRunReloads < 0) return "max_run_reloads must not be negative";
  for (const auto& [id, range] : settings.scoreRanges) {
    // Equal ends are fine and leave a single score that fits; [500, 100] would leave none and is
    // refused.
    if (range.min > range.max) return "score range of " + id + " has its minimum above its maximum";
  }
  return "";
}

}  // namespace kestrova::services
