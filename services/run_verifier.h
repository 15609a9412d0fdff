#pragma once
// Verifying a posted run: the game's own headless race simulates its inputs file again
// (`GAME race --inputs FILE --no-save --json OUT`) in a process of its own with CPU-time,
// memory and wall-clock limits, and the re-simulated score must be the posted one. A pool of
// such processes works through the posts after they are answered.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/run_store.h"

namespace kestrova::services {

struct VerifierLimits {
  std::string game;           // the game's executable
  int cpuSeconds = 60;        // per simulation (RLIMIT_CPU)
  std::size_t memoryMb = 0;   // address space per simulation (RLIMIT_AS); 0: no limit
  int wallSeconds = 120;      // a simulation still running after this is killed
  std::string scratchFolder;  // the inputs files and the game's profile go below it
};

struct RunJob {
  std::string board;
  std::string challenge;
  bool speedBoard = false;  // km/h values; others are hundredths of a second
  std::int64_t player = 0;
  std::int64_t claimed = 0;
  std::string inputs;
  std::int64_t postedAt = 0;  // tells this post from a later one of the same player
};

struct Verdict {
  RunStatus status = RunStatus::Rejected;
  std::string reason;
  std::int64_t value = 0;  // the re-simulated value, when the run got that far
};

// Blocks for one simulation.
Verdict VerifyRun(const VerifierLimits& limits, const RunJob& job);

// The leaderboard value the game posts for a race score: hundredths of a second for times,
// truncated from the same float product the game computes.
std::int64_t PostedValue(double score, bool speedBoard);

class VerifierPool {
 public:
  using Done = std::function<void(const RunJob&, const Verdict&)>;
  VerifierPool(VerifierLimits limits, int processes, std::size_t queueLimit, Done done);
  // Lets the simulations running finish; queued runs stay pending.
  ~VerifierPool();
  // False when the queue is full.
  bool Submit(RunJob job);

 private:
  void Work();

  VerifierLimits limits_;
  std::size_t queueLimit_;
  Done done_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<RunJob> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace kestrova::services
