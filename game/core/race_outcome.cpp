#include "game/core/race_outcome.h"

namespace kestrova {

namespace {
RaceOutcome::Source& InstalledSource() {
  static RaceOutcome::Source source;
  return source;
}
}  // namespace

void RaceOutcome::SetSource(Source source) { InstalledSource() = std::move(source); }
bool RaceOutcome::playerVictory() { return InstalledSource() && InstalledSource()(); }

}  // namespace kestrova
