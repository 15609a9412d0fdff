#pragma once
// Leaderboards on the services server. Calls before sign-in answer "not signed in".

#include <memory>

#include "platform/backends/services/online_game_services.h"
#include "platform/native_services/leaderboards.h"

namespace kestrova {

class ScoreOutbox;

class OnlineLeaderboards final : public Leaderboards {
 public:
  // With an outbox, a report that cannot reach the server is kept there and posted again by
  // PostPending once the services answer again.
  explicit OnlineLeaderboards(OnlineGameServices& services, ScoreOutbox* outbox = nullptr)
      : services_(services), outbox_(outbox) {}

  bool HasLeaderboard(const std::string& id) const override;
  void ReportScore(const std::string& id, std::int64_t value, const std::string& run, ReportDone done) override;
  void LoadScores(const std::string& id, LeaderboardPage page, int count, PageDone done) override;
  void LoadRun(const std::string& id, const std::string& playerId, RunDone done) override;
  void SetHidden(bool hidden, ReportDone done) override;

  // Posts every kept report once; each leaves the outbox when the server took it.
  void PostPending();

 private:
  void Post(const std::string& id, std::int64_t value, const std::string& run, bool kept, ReportDone done);

  OnlineGameServices& services_;
  ScoreOutbox* outbox_;
  bool posting_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Leaderboards when no server is set: every call answers "offline".
class OfflineLeaderboards final : public Leaderboards {
 public:
  bool HasLeaderboard(const std::string&) const override { return false; }
  void ReportScore(const std::string& id, std::int64_t value, const std::string& run, ReportDone done) override;
  void LoadScores(const std::string& id, LeaderboardPage page, int count, PageDone done) override;
  void LoadRun(const std::string& id, const std::string& playerId, RunDone done) override;
  void SetHidden(bool hidden, ReportDone done) override;
};

}  // namespace kestrova
