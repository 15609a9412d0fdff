// Feeds arbitrary bytes to the player's settings file, laid over the shipped one. Whatever it
// held, every setting must read as each type, and a broken file must leave the shipped values.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/device/files.h"
#include "platform/log.h"
#include "platform/settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrova;
  static const std::filesystem::path folder = [] {
    Log::SetConsoleLevel(LogLevel::Error);
    auto path = std::filesystem::temp_directory_path() / ("kestrova-fuzz-settings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    Files::WriteAllText((path / "shipped.json").string(), R"({"shipped": 7, "audio": {"music": 0.5}})");
    return path;
  }();
  const std::string user = (folder / "settings.json").string();
  if (!Files::WriteAllText(user, std::string(reinterpret_cast<const char*>(data), size))) std::abort();
  Settings::LoadFrom((folder / "shipped.json").string(), user);
  if (!Settings::HasKey("shipped") || !Settings::HasKey("audio.music")) std::abort();
  for (const std::string& key : Settings::Keys()) {
    Settings::GetString(key, "");
    Settings::GetInt(key, 0);
    Settings::GetFloat(key, 0.0f);
    Settings::GetBool(key, false);
  }
  return 0;
}
