/*
 * Decodes and encodes URL parts byte by byte. SplitPath and ParseQuery cut the raw text at its
 * separators before Decode runs, so an encoded separator remains data. SplitPath rejects a broken
 * escape, whereas ParseQuery ignores Decode's result and keeps the text.
 */
#include "services/url_coding.h"

namespace kestrova::services {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes %XX (and '+' when plusIsSpace). Returns false on a broken escape, leaving it as is.
bool Decode(std::string_view text, bool plusIsSpace, std::string& out) {
  bool intact = true;
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Digits past the end count as invalid, so a trailing "%4" is a broken escape.
      int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
      int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (high >= 0 && low >= 0) {
        // "%2F" gives 2 * 16 + 15 = 47, a slash. Output is not decoded again: "%252F" becomes
        // "%2F".
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
      intact = false;
    }
    out += plusIsSpace && c == '+' ? ' ' : c;
  }
  return intact;
}

}  // namespace

std::optional<std::vector<std::string>> SplitPath(std::string_view rawPath) {
  std::vector<std::string> segments;
  if (rawPath.empty() || rawPath.front() != '/') return std::nullopt;
  rawPath.remove_prefix(1);
  for (;;) {
    auto slash = rawPath.find('/');
    std::string segment;
    // Without another slash, find gives npos and substr takes the rest. "/" therefore yields one
    // empty segment, and "/a/" yields "a" and an empty one.
    if (!Decode(rawPath.substr(0, slash), false, segment)) return std::nullopt;
    for (char c : segment) {
      // Checked after decoding to catch "%00" too; the cast keeps bytes from 0x80 up from
      // comparing as negative.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    }
    segments.push_back(std::move(segment));
    if (slash == std::string_view::npos) break;
    rawPath.remove_prefix(slash + 1);
  }
  return segments;
}

std::map<std::string, std::string> ParseQuery(std::string_view rawQuery) {
  std::map<std::string, std::string> query;
  while (!rawQuery.empty()) {
    auto amp = rawQuery.find('&');
    std::string_view pair = rawQuery.substr(0, amp);
    rawQuery = amp == std::string_view::npos ? std::string_view() : rawQuery.substr(amp + 1);
    if (pair.empty()) continue;
    auto eq = pair.find('=');
    std::string key, value;
    Decode(pair.substr(0, eq), true, key);
    if (eq != std::string_view::npos) Decode(pair.substr(eq + 1), true, value);
    // The first of repeated keys wins: "a=1&a=2" gives "1". A key without '=' gets an empty value.
    query.emplace(std::move(key), std::move(value));
  }
  return query;
}

std::string EncodeSegment(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    // Unsigned, so the shift below indexes kHex correctly: byte 0xC3 becomes "%C3".
    auto byte = static_cast<unsigned char>(c);
    bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                 c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

}  // namespace kestrova::services
