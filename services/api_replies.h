#pragma once
// Answer builders and body parsing shared by the API's handlers.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/api.h"
#include "services/request_checks.h"

namespace kestrova::services {

// Outside text echoed back (an address from a header, say) may be invalid UTF-8; it is
// replaced rather than allowed to fail the answer.
inline ApiResponse Reply(int status, const nlohmann::json& body, std::int64_t player = 0) {
  return {status, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), player};
}

inline ApiResponse Error(int status, const std::string& text, std::int64_t player = 0) {
  return Reply(status, {{"error", text}}, player);
}

// The body as a JSON object, or the 400 answer to give instead.
struct Body {
  nlohmann::json json;
  std::optional<ApiResponse> error;
};

inline Body ParseObject(const std::string& text) {
  Body body;
  if (auto shape = CheckJsonShape(text, kMaxJsonDepth, kMaxJsonValues); !shape.empty()) {
    body.error = Error(400, shape);
    return body;
  }
  body.json = nlohmann::json::parse(text, nullptr, false);
  if (body.json.is_discarded()) {
    body.error = Error(400, "malformed JSON");
  } else if (!body.json.is_object()) {
    body.error = Error(400, "the body must be a JSON object");
  }
  return body;
}

inline nlohmann::json ToJson(const RankedScore& score) {
  return {
      {"player", std::to_string(score.playerId)}, {"alias", score.alias}, {"value", score.value}, {"rank", score.rank}};
}

}  // namespace kestrova::services
