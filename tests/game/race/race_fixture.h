#pragma once
// The core game of the core tests with a race selected the way the garage selects it, and the
// race session's own objects (sequence manager, HUD) made on demand without a track scene.

#include <string>

#include "game/driving/ui_dashboard_display.h"
#include "game/race/race_sequence_manager.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova::testing {

class RaceGame {
 public:
  RaceGame();
  ~RaceGame();

  CoreGame& core() { return core_; }
  TestWorld& world() { return core_.world(); }
  // Selects the challenge with its own car.
  const ChallengeDefinition& Select(const std::string& challenge);
  RaceSequenceManager& Sequence();
  UIDashboardDisplay& Hud();

 private:
  CoreGame core_;
};

}  // namespace kestrova::testing
