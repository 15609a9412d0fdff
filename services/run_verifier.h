#pragma once
// Verifying a posted run: the game's own headless race simulates its inputs file again
// (`GAME race --inputs FILE --no-save --json OUT`) in a process of its own with CPU-time,
// memory and wall-clock limits, and the re-simulated score must be the posted one. A pool of
// such processes works through the posts after they are answered.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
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

struct Verdict {
  RunStatus status = RunStatus::Rejected;
  std::string reason;
  std::int64_t value = 0;  // the re-simulated value, when the run got that far
};

// Blocks for one simulation. When `stop` turns true the simulation is killed and the verdict is
// pending with the reason kStoppedReason.
Verdict VerifyRun(const VerifierLimits& limits, const RunJob& job, const std::atomic<bool>* stop = nullptr);
inline constexpr const char* kStoppedReason = "the verifier stopped";

// Removes the scratch folders of verifier processes that are no longer running (a verifier
// killed outright leaves its folder behind).
void CleanScratch(const std::string& parent);

// The leaderboard value the game posts for a race score: hundredths of a second for times,
// truncated from the same float product the game computes.
std::int64_t PostedValue(double score, bool speedBoard);

// Verifier threads taking runs from the shared queue, one simulation each at a time. Any
// number of pools, in any number of processes, may share one store.
class VerifierPool {
 public:
  using Done = std::function<void(const RunJob&, const Verdict&)>;
  using Clock = std::function<std::int64_t()>;  // unix seconds
  struct Options {
    int processes = 2;
    std::string worker;     // this pool's name in the store, unique among running pools
    int staleSeconds = 30;  // a run not renewed for this long is taken again by another pool
  };
  VerifierPool(VerifierLimits limits, Options options, RunStore& store, Clock clock, Done done);
  // Kills the simulations running and hands their runs back to the queue.
  ~VerifierPool();
  // A run was queued: an idle thread looks at once instead of at its next poll.
  void Nudge();

 private:
  void Work();
  void Renew();

  VerifierLimits limits_;
  Options options_;
  RunStore& store_;
  Clock clock_;
  Done done_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> stopping_{false};
  std::vector<RunJob> active_;  // runs being simulated, renewed in the store
  std::vector<std::thread> threads_;
};

}  // namespace kestrova::services
