#pragma once
// The services server address from the game's settings ("servicesUrl"); none when the
// setting is absent or empty, and the game then runs offline.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kestrova {

std::optional<std::string> ServicesAddress(const nlohmann::json& settings);

}  // namespace kestrova
