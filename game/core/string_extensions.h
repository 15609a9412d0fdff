#pragma once
// The game's shorthand for text by key in the current language.

#include <string>

namespace kestrova {

struct StringExtensions {
  static std::string Localize(const std::string& key);
};

// Fills the numbered placeholders ({0}, {1}...) of a localized format text.
std::string FormatText(const std::string& format, const std::string& arg0);
std::string FormatText(const std::string& format, const std::string& arg0, const std::string& arg1);

}  // namespace kestrova
