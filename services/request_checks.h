#pragma once
// Checks of outside input, shared by the handlers and their tests.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::services {

constexpr std::size_t kMaxAliasCharacters = 32;
constexpr std::size_t kMaxDeviceBytes = 256;
constexpr std::size_t kMaxKeyBytes = 128;
constexpr std::size_t kMaxStringValueBytes = 4096;
constexpr std::size_t kMaxCloudKeys = 1000;
constexpr int kMaxPageSize = 100;

// Empty when acceptable, else a short reason. Texts are valid UTF-8 (the JSON parser checks).
// Aliases are checked after NFC normalisation (ToNfc), which is the form stored.
std::string CheckAlias(std::string_view alias);
std::string CheckKey(std::string_view key);
// Strict decimal 1..kMaxPageSize; none for anything else.
std::optional<int> ParsePageSize(std::string_view text);
// The bearer token of an Authorization header; empty when there is none.
std::string BearerToken(std::string_view header);

}  // namespace kestrova::services
