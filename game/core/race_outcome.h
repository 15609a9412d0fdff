#pragma once
// The outcome of the running race, which the profile reads when a score is offered. The race
// sequence of a track scene publishes its `playerVictory` here while it exists; with no race
// sequence the outcome is "not won".

#include <functional>

namespace kestrova {

class RaceOutcome {
 public:
  using Source = std::function<bool()>;

  // Installs the reader of the running race (an empty one removes it).
  static void SetSource(Source source);
  static bool playerVictory();
};

}  // namespace kestrova
