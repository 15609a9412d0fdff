/*
 * Answers whether the player won and which run belongs to a challenge by asking functions
 * installed from outside.
 */
#include "game/core/race_outcome.h"

namespace kestrova {

namespace {
// Built on first use, so installing does not depend on static initialisation order.
RaceOutcome::Source& InstalledSource() {
  static RaceOutcome::Source source;
  return source;
}
RaceOutcome::RunSource& InstalledRunSource() {
  static RaceOutcome::RunSource source;
  return source;
}
}  // namespace

void RaceOutcome::SetSource(Source source) { InstalledSource() = std::move(source); }
// Without a source the answer is no victory.
bool RaceOutcome::playerVictory() { return InstalledSource() && InstalledSource()(); }

void RaceOutcome::SetRunSource(RunSource source) { InstalledRunSource() = std::move(source); }
std::string RaceOutcome::run(const std::string& challenge) {
  return InstalledRunSource() ? InstalledRunSource()(challenge) : std::string();
}

}  // namespace kestrova
