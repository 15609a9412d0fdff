#pragma once
// The outcome of the running race, which the profile reads when a score is offered. The race
// sequence of a track scene publishes its `playerVictory` here while it exists; with no race
// sequence the outcome is "not won". The run, when one is being recorded, goes with the score
// to the leaderboards, whose server may check the score by simulating it.

#include <functional>
#include <string>

namespace kestrova {

class RaceOutcome {
 public:
  using Source = std::function<bool()>;

  // Installs the reader of the running race (an empty one removes it).
  static void SetSource(Source source);
  static bool playerVictory();

  // The inputs file of the running race of `challenge`; empty when none is recorded.
  using RunSource = std::function<std::string(const std::string& challenge)>;
  static void SetRunSource(RunSource source);
  static std::string run(const std::string& challenge);
};

}  // namespace kestrova
