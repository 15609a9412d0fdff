#pragma once
// Leaderboards by identifier (a challenge name followed by "_BE"). Values are 64-bit
// integers; each leaderboard is configured on the service as higher- or lower-is-better and
// keeps each player's best. Every completion runs on the main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

struct LeaderboardScore {
  std::string playerId;
  std::string alias;
  std::int64_t value = 0;
  std::int64_t rank = 0;  // 1 = best; equal values rank by the earlier report
  // The server re-simulated the entry's run and found this value: its run can be raced.
  bool verified = false;
};

// What became of the local player's last run posted with a score: "pending" until the server
// has re-simulated it, then "verified", "rejected" or "unverifiable" (made by another version
// of the game). Empty when no run was posted.
struct RunState {
  std::string status;
  std::string reason;  // why it was rejected or left unverified
};

enum class LeaderboardPage {
  Top,               // the best `count` entries
  CenteredOnPlayer,  // `count` entries with the local player in the middle
};

struct ScorePage {
  std::vector<LeaderboardScore> scores;
  std::optional<LeaderboardScore> localUserScore;  // none when the player has no entry
  std::string error;                               // empty on success, e.g. "offline"
  RunState localRun;
};

class Leaderboards {
 public:
  using ReportDone = std::function<void(const std::string& error)>;
  using PageDone = std::function<void(const ScorePage& page)>;
  // The run's inputs file, or an error (the text is then empty).
  using RunDone = std::function<void(const std::string& run, const std::string& error)>;

  virtual ~Leaderboards() = default;

  // Whether the service has a leaderboard with this identifier (known once signed in).
  virtual bool HasLeaderboard(const std::string& id) const = 0;
  // Reports a value; the service keeps it only when it beats the player's best. `run` is the
  // race's inputs file, for a service that checks the value by simulating it (empty: none).
  virtual void ReportScore(const std::string& id, std::int64_t value, const std::string& run, ReportDone done) = 0;
  // Loads a page of up to `count` entries (1..100) and the player's own entry.
  virtual void LoadScores(const std::string& id, LeaderboardPage page, int count, PageDone done) = 0;
  // Loads the verified run of a player's entry.
  virtual void LoadRun(const std::string& id, const std::string& playerId, RunDone done) = 0;
  // Hides (or shows again) every entry of the local player from other players' pages.
  virtual void SetHidden(bool hidden, ReportDone done) = 0;
};

}  // namespace kestrova
