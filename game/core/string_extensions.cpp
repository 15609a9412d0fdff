/*
 * Looks up texts by key in the current localization and fills numbered placeholders in format
 * texts.
 */
#include "game/core/string_extensions.h"

#include <vector>

#include "platform/localization.h"

namespace kestrova {

std::string StringExtensions::Localize(const std::string& key) { return Localization::Instance().Get(key); }

namespace {
// With arguments "A" and "B", "{1}/{0} {2}" becomes "B/A {2}": a placeholder without an argument
// is copied as it stands. Inserted text is not scanned again, so "{0}" inside an argument
// survives.
std::string Fill(const std::string& format, const std::vector<std::string>& args) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '{') {
      std::size_t close = format.find('}', i);
      if (close != std::string::npos && close > i + 1) {
        std::string number = format.substr(i + 1, close - i - 1);
        // At most three digits, which keeps stoul from overflowing.
        if (number.find_first_not_of("0123456789") == std::string::npos && number.size() < 4) {
          std::size_t index = std::stoul(number);
          if (index < args.size()) {
            out += args[index];
            i = close;
            continue;
          }
        }
      }
    }
    out += format[i];
  }
  return out;
}
}  // namespace

std::string FormatText(const std::string& format, const std::string& arg0) { return Fill(format, {arg0}); }
std::string FormatText(const std::string& format, const std::string& arg0, const std::string& arg1) {
  return Fill(format, {arg0, arg1});
}

}  // namespace kestrova
