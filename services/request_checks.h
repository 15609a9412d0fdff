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
// Request bodies are flat objects of a few fields; anything deeper or longer is refused before
// a parser builds it (a megabyte of "[{},{},..." costs hundreds of megabytes as a tree).
constexpr int kMaxJsonDepth = 8;
constexpr std::size_t kMaxJsonValues = 64;

// Empty when acceptable, else a short reason. Texts are valid UTF-8 (the JSON parser checks).
// Aliases are checked after NFC normalisation (ToNfc), which is the form stored.
std::string CheckAlias(std::string_view alias);
std::string CheckKey(std::string_view key);
// Strict decimal 1..kMaxPageSize; none for anything else.
std::optional<int> ParsePageSize(std::string_view text);
// Empty when the JSON text nests at most maxDepth arrays and objects and holds at most
// maxValues values (members and elements), else a short reason. Strings are skipped, escapes
// and all, without being decoded; the parser checks the rest of the grammar afterwards.
std::string CheckJsonShape(std::string_view text, int maxDepth, std::size_t maxValues);
// The bearer token of an Authorization header; empty when there is none.
std::string BearerToken(std::string_view header);

}  // namespace kestrova::services
