// Feeds arbitrary bytes to the list of scores waiting for the server, as the file it is read
// from. Whatever it held, what was kept must be written back and read again unchanged, and a
// report added after it must be kept as well.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/backends/services/score_outbox.h"
#include "platform/device/files.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrova;
  static const std::filesystem::path folder = [] {
    Log::SetConsoleLevel(LogLevel::Error);
    auto path = std::filesystem::temp_directory_path() / ("kestrova-fuzz-scores-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(entry, ec);
  const std::string path = (folder / "pending_scores.json").string();
  if (!Files::WriteAllText(path, std::string(reinterpret_cast<const char*>(data), size))) std::abort();

  ScoreOutbox outbox(folder.string());
  const auto kept = outbox.pending();
  outbox.Add("Fuzz_BE", 1, "");
  ScoreOutbox again(folder.string());
  if (again.pending().size() != kept.size() + 1) std::abort();
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (again.pending()[i].id != kept[i].id || again.pending()[i].value != kept[i].value ||
        again.pending()[i].run != kept[i].run)
      std::abort();
  return 0;
}
