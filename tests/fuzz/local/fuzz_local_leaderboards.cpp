// Feeds arbitrary bytes to the local leaderboards store, as the file it is read from. Whatever it
// held, the boards must answer a page, take a new best score, write it and read it back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/backends/local/local_leaderboards.h"
#include "platform/device/files.h"
#include "platform/log.h"
#include "platform/native_services/game_services.h"
#include "platform/threads/main_thread.h"

namespace {

class Player : public kestrova::GameServices {
 public:
  kestrova::LocalPlayer player{"fuzz-player", "Fuzz"};
  void SignIn(Done done) override { done(""); }
  bool IsSignedIn() const override { return true; }
  const kestrova::LocalPlayer& GetLocalPlayer() const override { return player; }
  void SetAlias(const std::string&, Done done) override { done(""); }
};

std::optional<kestrova::ScoreOrder> Order(const std::string& id) {
  if (id == "Lap_BE") return kestrova::ScoreOrder::LowerIsBetter;
  if (id == "Speed_BE") return kestrova::ScoreOrder::HigherIsBetter;
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrova;
  static const std::filesystem::path folder = [] {
    Log::SetConsoleLevel(LogLevel::Error);
    auto path = std::filesystem::temp_directory_path() / ("kestrova-fuzz-boards-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(entry, ec);
  if (!Files::WriteAllText((folder / "local_leaderboards.json").string(),
                           std::string(reinterpret_cast<const char*>(data), size)))
    std::abort();

  Player player;
  for (const char* id : {"Lap_BE", "Speed_BE"}) {
    const std::int64_t best = std::string(id) == "Lap_BE" ? INT64_MIN : INT64_MAX;
    ScorePage before, after;
    {
      LocalLeaderboards boards(player, Order, folder.string());
      boards.LoadScores(id, LeaderboardPage::CenteredOnPlayer, 10, [&](const ScorePage& p) { before = p; });
      boards.ReportScore(id, best, "", {});
      MainThread::RunPending();
    }
    LocalLeaderboards again(player, Order, folder.string());
    again.LoadScores(id, LeaderboardPage::Top, 1, [&](const ScorePage& p) { after = p; });
    MainThread::RunPending();
    if (!before.error.empty() || !after.error.empty()) std::abort();
    // The best possible score was reported: the board must lead with it once read back.
    if (after.scores.empty() || after.scores[0].value != best || !after.localUserScore ||
        after.localUserScore->value != best)
      std::abort();
  }
  return 0;
}
