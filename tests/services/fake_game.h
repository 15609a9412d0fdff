#pragma once
// A stand-in for the game in verification tests that need many quick, predictable
// simulations: a shell script answering `--version` and `race --inputs FILE --no-save --json
// OUT`. Its run "scores" its step count in seconds, and it first sleeps a tenth of a second per
// unit of the run's seed; a seed of 10000 or more never ends. Each simulation adds its process
// id to `game.pids` in the verifier's scratch folder.

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "services_fixture.h"

namespace kestrova::services::testing {

constexpr unsigned kHangingSeed = 10000;

inline std::string WriteFakeGame(const TempFolder& folder) {
  std::string path = folder.File("fake-game.sh");
  std::ofstream(path) << R"sh(#!/bin/sh
if [ "$1" = "--version" ]; then echo "Kestrova 0.1.0"; exit 0; fi
echo $$ >> "$(dirname "$(dirname "$6")")/game.pids"
seed=$(sed -n 's/^seed //p' "$3")
if [ "$seed" -ge 10000 ]; then exec sleep 600; fi
sleep "$(awk "BEGIN { print $seed / 10 }")"
steps=$(sed -n 's/^steps //p' "$3")
challenge=$(sed -n 's/^challenge //p' "$3")
printf '{"challenge":"%s","outcome":"won","score":%s}\n' "$challenge" "$steps" > "$6"
)sh";
  ::chmod(path.c_str(), 0700);
  return path;
}

// An inputs file of `steps` steps for the challenge; every `reloadEvery`-th step restarts.
inline std::string FakeRun(const std::string& challenge, std::size_t steps, unsigned seed = 0,
                           std::size_t reloadEvery = 0) {
  std::ostringstream text;
  text << "kestrova-inputs 1\ngame 0.1.0\nseed " << seed << "\ncar " << challenge.substr(0, challenge.find('_'))
       << "\nchallenge " << challenge << "\ndriver player\nsteps " << steps << "\n";
  for (std::size_t i = 0; i < steps; ++i)
    text << (reloadEvery > 0 && i % reloadEvery == 0 ? "1 0 0 0 4\n" : "1 0 0 0 0\n");
  return text.str();
}

// The value the fake game verifies for a run of `steps` steps on a timed board.
inline std::int64_t FakeValue(std::size_t steps) { return static_cast<std::int64_t>(steps) * 100; }

// The process ids of the simulations started so far under the scratch folder.
inline std::vector<int> GamePids(const std::string& scratch) {
  std::ifstream in(scratch + "/game.pids");
  std::vector<int> pids;
  for (int pid = 0; in >> pid;) pids.push_back(pid);
  return pids;
}

// Waits for the first simulation to start; its process id.
inline std::optional<int> FirstGamePid(const std::string& scratch,
                                       std::chrono::seconds limit = std::chrono::seconds(20)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (auto pids = GamePids(scratch); !pids.empty()) return pids.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

// True while the process runs (a zombie waiting for its reaper does not).
inline bool Running(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

}  // namespace kestrova::services::testing
