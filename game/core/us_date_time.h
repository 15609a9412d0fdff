#pragma once
// Dates and times written in United States English conventions (month before day), as the
// operators write the announced car dates in remote settings.

#include <chrono>
#include <optional>
#include <string_view>

namespace kestrova {

// A civil date and time without a zone, counted like system time.
using DateTime = std::chrono::sys_seconds;

// Accepts "M/d/yyyy", optionally followed by "h:mm", "h:mm:ss" and "AM"/"PM", and the ISO
// form "yyyy-MM-dd" with an optional "THH:mm[:ss]" or " HH:mm[:ss]". Nothing for any other text
// or a date that does not exist (2/30/2027).
std::optional<DateTime> ParseUsDateTime(std::string_view text);

}  // namespace kestrova
