#pragma once
// Leaderboards on the services server. Calls before sign-in answer "not signed in".

#include <memory>

#include "platform/backends/services/online_game_services.h"
#include "platform/native_services/leaderboards.h"

namespace kestrova {

class OnlineLeaderboards final : public Leaderboards {
 public:
  explicit OnlineLeaderboards(OnlineGameServices& services) : services_(services) {}

  bool HasLeaderboard(const std::string& id) const override;
  void ReportScore(const std::string& id, std::int64_t value, ReportDone done) override;
  void LoadScores(const std::string& id, LeaderboardPage page, int count, PageDone done) override;
  void SetHidden(bool hidden, ReportDone done) override;

 private:
  OnlineGameServices& services_;
};

// Leaderboards when no server is set: every call answers "offline".
class OfflineLeaderboards final : public Leaderboards {
 public:
  bool HasLeaderboard(const std::string&) const override { return false; }
  void ReportScore(const std::string& id, std::int64_t value, ReportDone done) override;
  void LoadScores(const std::string& id, LeaderboardPage page, int count, PageDone done) override;
  void SetHidden(bool hidden, ReportDone done) override;
};

}  // namespace kestrova
