/*
 * Vets text from outside and hands back a refusal reason or a parsed value. The Check functions
 * return an empty string for success, so callers test the result with empty(), while the page size
 * comes back as an optional. Alias and key share one control character scan, which relies on valid
 * UTF-8. No state is kept between calls.
 */
#include "services/request_checks.h"

#include <charconv>

#include "services/unicode_text.h"

namespace kestrova::services {
namespace {

// C0 controls, DEL, and the C1 controls (U+0080..U+009F, encoded C2 80..C2 9F).
bool HasControlCharacter(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return true;
    // In valid UTF-8 the byte C2 occurs only as the first of two, so this pair is never the inside
    // of another character.
    if (c == 0xc2 && i + 1 < text.size()) {
      auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9f) return true;
    }
  }
  return false;
}

std::size_t CodePoints(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  return count;
}

}  // namespace

std::string CheckAlias(std::string_view alias) {
  if (alias.empty()) return "alias is empty";
  if (CodePoints(alias) > kMaxAliasCharacters) return "alias is longer than 32 characters";
  if (HasControlCharacter(alias)) return "alias has control characters";
  // Names are shown in other players' lists: nothing that reorders the text around them,
  // breaks their line or leaves an empty-looking row.
  TextTraits traits = Inspect(alias);
  if (traits.bidiControls) return "alias has bidirectional controls";
  if (traits.lineBreaks) return "alias has line breaks";
  if (traits.zeroWidth) return "alias has invisible characters";
  if (!traits.visible) return "alias has no visible characters";
  return "";
}

std::string CheckKey(std::string_view key) {
  if (key.empty()) return "key is empty";
  if (key.size() > kMaxKeyBytes) return "key is longer than 128 bytes";
  if (HasControlCharacter(key)) return "key has control characters";
  return "";
}

std::optional<int> ParsePageSize(std::string_view text) {
  int value = 0;
  // At most three characters keep the value below 1000, so it can't overflow. Leading zeros pass:
  // 007 gives 7.
  if (text.empty() || text.size() > 3 || text.front() == '+' || text.front() == '-') return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxPageSize) return std::nullopt;
  return value;
}

std::string CheckJsonShape(std::string_view text, int maxDepth, std::size_t maxValues) {
  int depth = 0;
  // Starts at one for the outermost value: {"a":1,"b":[2,3]} reaches 2 at the brace, 3 at the
  // comma, 4 at the bracket and 5 at the last comma.
  std::size_t values = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      // Brackets and commas inside a string must not count, and an escaped quote doesn't end it.
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return "the JSON is nested too deeply";
      ++values;  // an empty container holds none; this counts its first, or nothing, once
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (c == ',') {
      ++values;
    }
    if (values > maxValues) return "the JSON has too many values";
  }
  return "";
}

std::string BearerToken(std::string_view header) {
  constexpr std::string_view prefix = "Bearer ";
  if (header.substr(0, prefix.size()) != prefix) return "";
  return std::string(header.substr(prefix.size()));
}

}  // namespace kestrova::services
