#pragma once
// Scores posted with their run: the checks made before answering, the run's place in the
// shared queue, its verification by a pool of game processes (of this server, or of verifiers
// elsewhere on the same store), and what the board and the players see of it. A verified run's
// score goes on the board marked verified; a run of another game version is kept and marked
// unverifiable (on the board unverified unless runs are required); a rejected run leaves the
// board as it was.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "services/api.h"
#include "services/run_store.h"
#include "services/run_verifier.h"

namespace kestrova::services {

class RunVerification {
 public:
  // `verifiers` threads simulate runs here (none: other processes do).
  RunVerification(Storage& storage, RunStore& runs, const ServerSettings& settings, Api::Clock clock, int verifiers);
  ~RunVerification();

  // A score post that carries `run` (the inputs file's text).
  ApiResponse Post(const std::string& board, std::int64_t player, std::int64_t value, const nlohmann::json& run);
  // The state of the player's last posted run, null when none.
  nlohmann::json Status(const std::string& board, std::int64_t player);
  // GET /v1/leaderboards/ID/runs/PLAYER: the player's best verified run.
  ApiResponse Download(const std::string& board, const std::string& playerText, std::int64_t caller);
  // Players whose entry on the board is their verified run, with its value.
  std::map<std::int64_t, std::int64_t> VerifiedValues(const std::string& board);

 private:
  void Finish(const RunJob& job, const Verdict& verdict);
  void Enter(const std::string& board, std::int64_t player, std::int64_t value, std::int64_t at);

  Storage& storage_;
  RunStore& runs_;
  const ServerSettings& settings_;
  Api::Clock clock_;
  std::unique_ptr<VerifierPool> pool_;  // last, so it stops before what its verdicts use
};

// The limits and name of this process's verifiers, from the settings.
VerifierLimits VerifierLimitsOf(const ServerSettings& settings);
std::string VerifierName(const ServerSettings& settings);

}  // namespace kestrova::services
