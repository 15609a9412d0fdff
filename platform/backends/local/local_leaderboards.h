#pragma once
// Leaderboards kept on this device for play without a server: every player's best per board
// in one JSON file of the data folder, written atomically after each change. A board exists
// when `order` knows its identifier; a damaged file is moved aside and the boards start empty.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/native_services/leaderboards.h"

namespace kestrova {

class GameServices;

enum class ScoreOrder { LowerIsBetter, HigherIsBetter };

class LocalLeaderboards final : public Leaderboards {
 public:
  using OrderOf = std::function<std::optional<ScoreOrder>(const std::string& id)>;

  // `players` gives the signed-in player whose scores are reported; `folder` empty:
  // Application::persistentDataPath().
  LocalLeaderboards(const GameServices& players, OrderOf order, std::string folder = "");

  bool HasLeaderboard(const std::string& id) const override;
  // The run is not kept: nothing here checks it, and the player races their own ghost anyway.
  void ReportScore(const std::string& id, std::int64_t value, const std::string& run, ReportDone done) override;
  void LoadScores(const std::string& id, LeaderboardPage page, int count, PageDone done) override;
  void LoadRun(const std::string& id, const std::string& playerId, RunDone done) override;
  void SetHidden(bool hidden, ReportDone done) override;

  const std::string& path() const { return path_; }

 private:
  struct Entry {
    std::string playerId, alias;
    std::int64_t value = 0;
    std::int64_t sequence = 0;  // order of the report, for ties
  };
  std::vector<Entry> Ranked(const std::string& id) const;
  void Load();
  bool Save(std::string& error) const;

  const GameServices& players_;
  OrderOf order_;
  std::string path_;
  std::map<std::string, std::vector<Entry>> boards_;
  std::map<std::string, bool> hidden_;
  std::int64_t nextSequence_ = 1;
};

}  // namespace kestrova
