/*
 * Answers who and what this device is: a lasting identifier, a model name, the operating system
 * and the user's language. The identifier lives in a file in the persistent data folder and is
 * created on first use; if that file is damaged, the account stores in the same folder are asked
 * for the old one before a new one is made. The other facts are read afresh from system files,
 * uname and the environment, with a fallback when a source says nothing.
 */
#include "platform/device/system_info.h"

#include <sys/random.h>
#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "platform/device/application.h"
#include "platform/device/files.h"
#include "platform/log.h"

namespace kestrova {

namespace {

constexpr const char* kDeviceIdFile = "device_id";

std::string Trim(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start);
}

// Accepts just the form NewDeviceId produces: 16 bytes as 32 hex digits. Uppercase is refused, so
// one identity has one spelling.
bool IsDeviceId(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string NewDeviceId() {
  unsigned char bytes[16] = {};
  std::size_t got = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop asks
  // again for those still lacking.
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  static const char* digits = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    // High half first, so the byte 0x3f becomes "3f".
    id += digits[b >> 4];
    id += digits[b & 15];
  }
  return id;
}

// The device whose account store ("cloud-<id>.sqlite") was written last, or empty.
std::string IdentityNamedByStores(const std::string& folder) {
  std::string best;
  std::filesystem::file_time_type newest{};
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    constexpr std::string_view prefix = "cloud-", suffix = ".sqlite";
    // The exact length, 6 + 32 + 7 = 45 characters, is tested first. It keeps the suffix offset in
    // range and rules out longer names such as one ending in ".sqlite-wal".
    if (name.size() != prefix.size() + 32 + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string id = name.substr(prefix.size(), 32);
    const auto written = entry.last_write_time(ec);
    if (!IsDeviceId(id) || ec) continue;
    // The first match is taken without comparing, because `newest` starts at the file clock's
    // epoch, which may lie later than every file's time. On equal times the one met first stays.
    if (best.empty() || written > newest) {
      best = id;
      newest = written;
    }
  }
  return best;
}

// PRETTY_NAME="Debian GNU/Linux 12 (bookworm)" → Debian GNU/Linux 12 (bookworm)
std::string PrettyName(const std::string& osRelease) {
  std::size_t start = 0;
  while (start < osRelease.size()) {
    std::size_t end = osRelease.find('\n', start);
    // The last line may lack a newline; it then runs to the end of the text.
    if (end == std::string::npos) end = osRelease.size();
    std::string line = osRelease.substr(start, end - start);
    if (line.rfind("PRETTY_NAME=", 0) == 0) {
      // 12 is the length of "PRETTY_NAME=".
      std::string value = Trim(line.substr(12));
      // Quotes come off only as a matching pair; the length test keeps a lone quote from counting
      // as both ends.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      return value;
    }
    start = end + 1;
  }
  return "";
}

}  // namespace

const char* ToString(SystemLanguage language) {
  switch (language) {
    case SystemLanguage::English: return "English";
    case SystemLanguage::French: return "French";
    case SystemLanguage::Dutch: return "Dutch";
    case SystemLanguage::German: return "German";
    case SystemLanguage::Spanish: return "Spanish";
    case SystemLanguage::Italian: return "Italian";
    case SystemLanguage::Portuguese: return "Portuguese";
    case SystemLanguage::Unknown: return "Unknown";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "Unknown";
}

std::string SystemInfo::deviceUniqueIdentifier() {
  // Held from the check to the write, so that two threads making the first call cannot each create
  // a different identifier.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  const std::string folder = Application::persistentDataPath();
  std::string path = Files::Join(folder, kDeviceIdFile);
  std::string id;
  // A missing file counts as a first start and leads straight to a new identifier; the account
  // stores are searched only when a file exists but cannot be used.
  if (Files::Exists(path)) {
    auto stored = Files::ReadAllText(path, 4096);
    id = stored ? Trim(stored.text) : std::string();
    if (IsDeviceId(id)) return id;
    // Moved away before the write below, which would otherwise replace the damaged file and lose
    // its content.
    const std::string aside = Files::SetAside(path);
    // A new identity would be a new player: the account store named after the old one says who this is.
    id = IdentityNamedByStores(folder);
    Log::Error("The stored device identifier in " + path + " is damaged (" +
               (stored ? "not an identifier" : stored.error) + "); set aside as " +
               (aside.empty() ? "(it could not be moved)" : aside) + "; " +
               (id.empty() ? "no account store names this device, so it gets a new one"
                           : "this device is " + id + " again, as its account store names it"));
  }
  if (id.empty()) id = NewDeviceId();
  // A recovered identifier is written back too, so the next call finds it in the file.
  if (auto written = Files::WriteAllText(path, id + "\n"); !written)
    Log::Error("Cannot keep the device identifier: " + written.error);
  return id;
}

std::string SystemInfo::deviceModel() {
  auto product = Files::ReadAllText("/sys/devices/virtual/dmi/id/product_name");
  std::string model = product ? Trim(product.text) : "";
  // An unreadable file and a blank name both end in the general name.
  return model.empty() ? "Linux PC" : model;
}

std::string SystemInfo::operatingSystem() {
  auto release = Files::ReadAllText("/etc/os-release");
  std::string name = release ? PrettyName(release.text) : "";
  struct utsname uts {};
  std::string kernel = uname(&uts) == 0 ? std::string(uts.sysname) + " " + uts.release : "Linux";
  // Without a name from os-release, the kernel's name and release stand alone.
  return name.empty() ? kernel : name + " / " + kernel;
}

SystemLanguage SystemInfo::systemLanguage() {
  // The usual locale precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG, and an empty
  // variable counts as unset. The first one set decides alone, so LC_ALL=C gives Unknown even when
  // LANG is fr_FR.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return LanguageFromLocale(value);
  }
  return SystemLanguage::Unknown;
}

// Keeps the lowercased part before the first separator: "pt_BR.UTF-8" gives "pt", hence
// Portuguese. The match is on the whole code, so "eng" is Unknown, as is an empty locale.
SystemLanguage SystemInfo::LanguageFromLocale(const std::string& locale) {
  std::string code;
  for (char c : locale) {
    if (c == '_' || c == '.' || c == '@' || c == '-') break;
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (code == "en") return SystemLanguage::English;
  if (code == "fr") return SystemLanguage::French;
  if (code == "nl") return SystemLanguage::Dutch;
  if (code == "de") return SystemLanguage::German;
  if (code == "es") return SystemLanguage::Spanish;
  if (code == "it") return SystemLanguage::Italian;
  if (code == "pt") return SystemLanguage::Portuguese;
  return SystemLanguage::Unknown;
}

}  // namespace kestrova
