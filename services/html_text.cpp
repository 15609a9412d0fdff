/*
 * Decodes text one code point at a time, then writes each as an HTML entity, a visible code or
 * plain UTF-8. Decoding first means the escaping sees real characters, not bytes that merely
 * resemble them. Dates are formatted separately, in UTC.
 */
#include "services/html_text.h"

#include <cstdio>
#include <ctime>

namespace kestrova::services {
namespace {

// One code point from the front of `text`; U+FFFD and one byte for a broken sequence.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) {
    ++at;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's payload bits. For E2 82 AC, length 3 gives mask 0x0F and 2, and
  // the two following bytes make it 0x82 and then 0x20AC.
  char32_t point = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so in E2 3C 41 the 3C is read again and still escaped as
      // "<".
      ++at;
      return 0xFFFD;
    }
    point = (point << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, surrogates and values past Unicode's end: C0 BC would decode to 3C,
  // below the 0x80 that two bytes must reach.
  if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
    ++at;
    return 0xFFFD;
  }
  at += length;
  return point;
}

// Tab and newline count too, so a line break shows as [U+000A].
bool Invisible(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Does not check its input; NextCodePoint has already ruled out surrogates and values above
// 0x10FFFF.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string HtmlText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 16);
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t c = NextCodePoint(utf8, at);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        if (Invisible(c)) {
          char code[16];
          std::snprintf(code, sizeof code, "[U+%04X]", static_cast<unsigned>(c));
          out += code;
        } else {
          AppendUtf8(out, c);
        }
    }
  }
  return out;
}

std::string DateText(std::int64_t unixSeconds) {
  // Negative times count as unknown as well.
  if (unixSeconds <= 0) return "-";
  std::time_t time = static_cast<std::time_t>(unixSeconds);
  std::tm utc{};
  if (!gmtime_r(&time, &utc)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
  return text;
}

}  // namespace kestrova::services
