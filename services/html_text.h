#pragma once
// Text for the web pages. Player-supplied text goes through HtmlText, so markup, scripts and
// invisible controls show up as the characters they are instead of acting on the page.

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrova::services {

// The text escaped for an HTML element or a quoted attribute. Controls (C0, DEL, C1), bidi
// marks, embeddings, overrides and isolates, and line separators are written as a visible
// "[U+XXXX]"; broken UTF-8 becomes U+FFFD.
std::string HtmlText(std::string_view utf8);

// A unix time as YYYY-MM-DD (UTC); "-" for 0 (unknown).
std::string DateText(std::int64_t unixSeconds);

}  // namespace kestrova::services
