/*
 * Lists, sets and clears a player's typed key-value pairs. A GET returns the whole set, a POST to
 * "delete-all" clears it, and a plain POST stores one key, with the declared type deciding how
 * ReadValue checks the value. The checks come before the write, so a refused request leaves
 * storage as it was.
 */
#include <cmath>

#include "services/api.h"
#include "services/api_replies.h"
#include "services/request_checks.h"

namespace kestrova::services {
namespace {

using nlohmann::json;

// The index follows the order of the alternatives in CloudValue; reordering them would mislabel
// values sent to clients.
const char* TypeName(const CloudValue& value) {
  switch (value.index()) {
    case 0: return "string";
    case 1: return "long";
    default: return "double";
  }
}

// The typed value of a set request, or the reason it is refused.
std::optional<CloudValue> ReadValue(const std::string& type, const json& value, std::string& problem) {
  if (type == "string") {
    // The comma expression records the reason and then returns nullopt.
    if (!value.is_string()) return problem = "\"value\" must be a string", std::nullopt;
    if (value.get_ref<const std::string&>().size() > kMaxStringValueBytes)
      return problem = "\"value\" is longer than 4096 bytes", std::nullopt;
    return value.get<std::string>();
  }
  if (type == "long") {
    // 9223372036854775808 parses as unsigned and would turn negative if read as int64, so it is
    // refused. So is 1.0, which parses as a float.
    if (!value.is_number_integer() || (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX))
      return problem = "\"value\" must be a 64-bit integer", std::nullopt;
    return value.get<std::int64_t>();
  }
  if (type == "double") {
    // Whole numbers pass too: 3 is stored as the double 3.0.
    if (!value.is_number() || !std::isfinite(value.get<double>()))
      return problem = "\"value\" must be a finite number", std::nullopt;
    return value.get<double>();
  }
  problem = "\"type\" must be string, long or double";
  return std::nullopt;
}

}  // namespace

// rest is what follows "/v1/cloud": nothing or "delete-all".
ApiResponse Api::CloudCall(const ApiRequest& request, std::int64_t player, const Segments& rest) const {
  if (rest.empty() && request.method == "GET") {
    // Starts as an object so that a player without values gets {} and not null.
    json values = json::object();
    for (const auto& entry : storage_.GetCloudValues(player)) {
      json& slot = values[entry.first];
      std::visit([&](const auto& v) { slot = {{"type", TypeName(entry.second)}, {"value", v}}; }, entry.second);
    }
    return Reply(200, {{"ready", true}, {"values", values}}, player);
  }
  const bool deleteAll = rest == Segments{"delete-all"};
  // An unknown sub-path is a 404 whatever the method; only known paths can answer 405.
  if (!rest.empty() && !deleteAll) return Error(404, "not found", player);
  if (request.method != "POST") return Error(405, "method not allowed", player);
  if (deleteAll) {
    storage_.DeleteCloudValues(player);
    return Reply(200, {{"deleted", true}}, player);
  }
  auto body = ParseObject(request.body);
  if (body.error) return *body.error;
  auto key = body.json.find("key");
  auto type = body.json.find("type");
  auto value = body.json.find("value");
  if (key == body.json.end() || !key->is_string()) return Error(400, "\"key\" must be a string", player);
  if (type == body.json.end() || !type->is_string()) return Error(400, "\"type\" must be a string", player);
  if (value == body.json.end()) return Error(400, "\"value\" is missing", player);
  const auto& name = key->get_ref<const std::string&>();
  if (auto problem = CheckKey(name); !problem.empty()) return Error(400, problem, player);
  std::string problem;
  auto typed = ReadValue(type->get<std::string>(), *value, problem);
  if (!typed) return Error(400, problem, player);
  // False here means the player's key limit stopped the write, hence a conflict and not a bad
  // request.
  if (!storage_.SetCloudValue(player, name, *typed, kMaxCloudKeys)) return Error(409, "too many keys", player);
  return Reply(200, {{"stored", true}}, player);
}

}  // namespace kestrova::services
