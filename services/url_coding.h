#pragma once
// Percent-decoding of request paths and queries. Paths are split on their raw slashes first
// and each segment decoded after, so an encoded slash stays inside its segment.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::services {

// The decoded segments of a raw path ("/v1/a%2Fb" gives {"v1", "a/b"}); none when a segment
// holds a broken escape or decodes to a control character.
std::optional<std::vector<std::string>> SplitPath(std::string_view rawPath);
// Query parameters, decoded ('+' is a space); a broken escape is kept as it stands.
std::map<std::string, std::string> ParseQuery(std::string_view rawQuery);
// One path segment percent-encoded: everything but letters, digits and -_.~ as %XX.
std::string EncodeSegment(std::string_view text);

}  // namespace kestrova::services
