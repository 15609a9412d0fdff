#pragma once
// Facts about the device the game runs on.

#include <string>

namespace kestrova {

enum class SystemLanguage { English, French, Dutch, German, Spanish, Italian, Portuguese, Unknown };

const char* ToString(SystemLanguage language);  // "English", "French", ...

class SystemInfo {
 public:
  // A random identifier made on first use and kept in the persistent data folder
  // ("device_id"); the same for every later run with that folder.
  static std::string deviceUniqueIdentifier();
  // /sys/devices/virtual/dmi/id/product_name, else "Linux PC".
  static std::string deviceModel();
  // PRETTY_NAME of /etc/os-release and the kernel ("Debian GNU/Linux 12 (bookworm) / Linux 6.1.0").
  static std::string operatingSystem();
  // From LC_ALL, then LC_MESSAGES, then LANG (the first that is set and not empty).
  static SystemLanguage systemLanguage();
  // "fr_BE.UTF-8" → French, "nl" → Dutch, "C"/"POSIX"/"" → Unknown.
  static SystemLanguage LanguageFromLocale(const std::string& locale);
};

}  // namespace kestrova
