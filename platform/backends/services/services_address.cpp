/*
 * Picks the services address out of parsed settings: an absent, null or empty entry gives none
 * silently, while one of the wrong type or scheme is also logged.
 */
#include "platform/backends/services/services_address.h"

#include "platform/log.h"

namespace kestrova {

std::optional<std::string> ServicesAddress(const nlohmann::json& settings) {
  if (!settings.is_object()) return std::nullopt;
  auto found = settings.find("servicesUrl");
  if (found == settings.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) {
    Log::Error("settings: \"servicesUrl\" must be a text; running offline");
    return std::nullopt;
  }
  std::string url = found->get<std::string>();
  if (url.empty()) return std::nullopt;
  // rfind with position 0 matches only at the start, so this is a case-sensitive prefix test.
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    Log::Error("settings: \"servicesUrl\" must start with http:// or https://; running offline");
    return std::nullopt;
  }
  return url;
}

}  // namespace kestrova
