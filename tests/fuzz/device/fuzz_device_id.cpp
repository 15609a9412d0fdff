// Feeds arbitrary bytes to the stored device identifier. Whatever it held, the device must get a
// well-formed identifier, keep the stored one when it was well-formed, and keep it for the next run.
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/device/application.h"
#include "platform/device/files.h"
#include "platform/device/system_info.h"
#include "platform/log.h"

namespace {

bool WellFormed(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrova;
  static const std::filesystem::path folder = [] {
    Log::SetConsoleLevel(LogLevel::Error);
    auto path = std::filesystem::temp_directory_path() / ("kestrova-fuzz-device-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    Application::SetPersistentDataPath(path.string());
    return path;
  }();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(entry, ec);
  const std::string stored(reinterpret_cast<const char*>(data), size);
  if (!Files::WriteAllText((folder / "device_id").string(), stored)) std::abort();

  const std::string id = SystemInfo::deviceUniqueIdentifier();
  if (!WellFormed(id) || (WellFormed(stored) && id != stored)) std::abort();
  if (SystemInfo::deviceUniqueIdentifier() != id) std::abort();
  return 0;
}
