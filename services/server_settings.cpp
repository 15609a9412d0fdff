#include "services/server_settings.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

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
  static const std::set<std::string> kTypes = {"RACE", "TIME_ATTACK", "TOP_SPEED", "DELIVERY", "TEST_DRIVE"};
  if (auto type = node.find("type"); type != node.end() && type->is_string() && kTypes.count(type->get<std::string>()))
    return *type == "TOP_SPEED" ? ScoreOrder::HigherIsBetter : ScoreOrder::LowerIsBetter;
  return std::nullopt;
}

void FindChallenges(const json& node, ServerSettings& settings) {
  if (node.is_object()) {
    auto name = node.find("name");
    if (name != node.end() && name->is_string())
      if (auto order = OrderOf(node)) settings.leaderboards[name->get<std::string>() + "_BE"] = *order;
  }
  if (node.is_structured()) {
    for (const auto& child : node) FindChallenges(child, settings);
  }
}

}  // namespace

std::string LoadSettingsFile(const std::string& path, ServerSettings& settings) {
  json root;
  if (auto error = ReadJsonFile(path, root); !error.empty()) return error;
  if (!root.is_object()) return path + ": the settings must be a JSON object";
  std::string errors;
  for (auto error :
       {Take(root, "address", settings.address), Take(root, "port", settings.port),
        Take(root, "threads", settings.threads), Take(root, "storage", settings.storage),
        Take(root, "database", settings.database), Take(root, "redis", settings.redis),
        Take(root, "redis_prefix", settings.redisPrefix), Take(root, "geoip", settings.geoipDatabase),
        Take(root, "geoip6", settings.geoipDatabase6), Take(root, "trusted_proxy", settings.trustedProxies),
        Take(root, "max_body", settings.maxBodyBytes), Take(root, "read_timeout", settings.readTimeoutSeconds),
        Take(root, "write_timeout", settings.writeTimeoutSeconds), Take(root, "keep_alive", settings.keepAliveSeconds),
        Take(root, "token_days", settings.tokenDays), Take(root, "records", settings.recordsDir)}) {
    if (!error.empty() && errors.empty()) errors = path + ": " + error;
  }
  if (!errors.empty()) return errors;
  if (auto boards = root.find("leaderboards"); boards != root.end()) {
    if (!boards->is_object()) return path + ": \"leaderboards\" must map identifiers to \"higher\" or \"lower\"";
    for (const auto& [id, order] : boards->items()) {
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
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    json root;
    if (auto error = ReadJsonFile(entry.path().string(), root); !error.empty()) return error;
    FindChallenges(root, settings);
  }
  return ec ? "cannot walk " + dir + ": " + ec.message() : "";
}

std::string ValidateSettings(const ServerSettings& settings) {
  if (settings.port < 0 || settings.port > 65535) return "port must be 0..65535";
  if (settings.threads < 1 || settings.threads > 4096) return "threads must be 1..4096";
  if (settings.storage != "sqlite" && settings.storage != "redis") return "storage must be sqlite or redis";
  if (settings.maxBodyBytes < 256) return "max_body must be at least 256";
  if (settings.readTimeoutSeconds < 1 || settings.writeTimeoutSeconds < 1) return "time-outs must be at least 1 s";
  if (settings.tokenDays < 1) return "token_days must be at least 1";
  for (const auto& [id, order] : settings.leaderboards) {
    if (id.empty() || id.size() > 128) return "leaderboard identifiers must be 1..128 characters";
  }
  return "";
}

}  // namespace kestrova::services
