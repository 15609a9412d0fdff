#include "platform/backends/services/online_leaderboards.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/threads/main_thread.h"

namespace kestrova {
namespace {

std::optional<LeaderboardScore> ReadScore(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto text = [&](const char* key) {
    auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  auto number = [&](const char* key) -> std::optional<std::int64_t> {
    auto found = entry.find(key);
    if (found == entry.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<std::int64_t>();
  };
  auto value = number("value"), rank = number("rank");
  if (!value || !rank) return std::nullopt;
  return LeaderboardScore{text("player"), text("alias"), *value, *rank};
}

ScorePage ReadPage(const nlohmann::json& body) {
  ScorePage page;
  if (auto scores = body.find("scores"); scores != body.end() && scores->is_array()) {
    for (const auto& entry : *scores) {
      if (auto score = ReadScore(entry)) page.scores.push_back(*score);
    }
  }
  if (auto own = body.find("player"); own != body.end()) page.localUserScore = ReadScore(*own);
  return page;
}

}  // namespace

bool OnlineLeaderboards::HasLeaderboard(const std::string& id) const { return services_.Leaderboards().contains(id); }

void OnlineLeaderboards::ReportScore(const std::string& id, std::int64_t value, ReportDone done) {
  services_.Session().Call("POST", "/v1/leaderboards/" + ServicesSession::Escape(id) + "/scores", {{"value", value}},
                           [done = std::move(done)](const ServicesAnswer& answer) { done(answer.error); });
}

void OnlineLeaderboards::LoadScores(const std::string& id, LeaderboardPage page, int count, PageDone done) {
  count = std::clamp(count, 1, 100);
  std::string action = page == LeaderboardPage::Top ? "/top" : "/around";
  services_.Session().Call(
      "GET", "/v1/leaderboards/" + ServicesSession::Escape(id) + action + "?count=" + std::to_string(count), nullptr,
      [done = std::move(done)](const ServicesAnswer& answer) {
        if (!answer.error.empty()) {
          ScorePage failed;
          failed.error = answer.error;
          done(failed);
          return;
        }
        done(ReadPage(answer.body));
      });
}

void OnlineLeaderboards::SetHidden(bool hidden, ReportDone done) {
  services_.Session().Call("POST", "/v1/player/hidden", {{"hidden", hidden}},
                           [done = std::move(done)](const ServicesAnswer& answer) { done(answer.error); });
}

void OfflineLeaderboards::ReportScore(const std::string&, std::int64_t, ReportDone done) {
  MainThread::Post([done = std::move(done)] { done("offline"); });
}

void OfflineLeaderboards::LoadScores(const std::string&, LeaderboardPage, int, PageDone done) {
  MainThread::Post([done = std::move(done)] {
    ScorePage page;
    page.error = "offline";
    done(page);
  });
}

void OfflineLeaderboards::SetHidden(bool, ReportDone done) {
  MainThread::Post([done = std::move(done)] { done("offline"); });
}

}  // namespace kestrova
