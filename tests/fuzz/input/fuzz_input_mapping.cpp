// Feeds arbitrary bytes to the controls file as the player may have edited it. Whatever it held,
// the controls read must be written back and read again unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/backends/sdl_gl/input_mapping.h"
#include "platform/device/files.h"
#include "platform/log.h"

namespace {

// Zones must match in order as well as in content, and numbers are compared exactly, so a digit
// lost in writing counts as a difference. A field added to the mapping has to be added here too,
// or its loss goes unnoticed.
bool Same(const kestrova::InputMapping& a, const kestrova::InputMapping& b) {
  if (a.zones.size() != b.zones.size()) return false;
  for (std::size_t i = 0; i < a.zones.size(); ++i) {
    const auto &x = a.zones[i], &y = b.zones[i];
    if (x.name != y.name || x.point.x != y.point.x || x.point.y != y.point.y || x.keys != y.keys ||
        x.gamepad != y.gamepad)
      return false;
  }
  return a.tiltLeft == b.tiltLeft && a.tiltRight == b.tiltRight && a.maxTilt == b.maxTilt && a.tiltRate == b.tiltRate &&
         a.tiltAxis == b.tiltAxis && a.secondFinger == b.secondFinger && a.triggerThreshold == b.triggerThreshold;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrova;
  // Set up once per process; the pid in the name keeps fuzzers running side by side out of each
  // other's file.
  static const std::filesystem::path folder = [] {
    Log::SetConsoleLevel(LogLevel::Error);
    auto path = std::filesystem::temp_directory_path() / ("kestrova-fuzz-input-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  const std::string path = (folder / "input.json").string();
  if (!Files::WriteAllText(path, std::string(reinterpret_cast<const char*>(data), size))) std::abort();
  const InputMapping read = InputMapping::Load(path);
  // Saving over the fuzzed file means the second Load sees only what Save wrote. The comparison is
  // with the first Load's result, not with the input bytes, which may not be a valid file at all.
  if (!read.Save(path)) std::abort();
  if (!Same(read, InputMapping::Load(path))) std::abort();
  return 0;
}
