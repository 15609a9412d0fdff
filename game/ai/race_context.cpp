/*
 * Looks up the race state through the singletons on every call and caches nothing, so callers must
 * test each pointer again.
 */
#include "game/ai/race_context.h"

#include "game/core/game_manager.h"
#include "game/debug/debug_options.h"
#include "game/race/race_sequence_manager.h"

namespace kestrova::race_context {

RaceSequenceManager* Session() { return RaceSequenceManager::instance(); }

const ChallengeDefinition* Challenge() {
  GameManager* gm = GameManager::instance();
  // The negative test comes first because the cast to size_t below would turn -1 into a huge
  // index.
  if (!gm || gm->challengeSelectedIndex < 0 ||
      gm->challengeSelectedIndex >= static_cast<int>(gm->validChallenges.size()))
    return nullptr;
  return gm->validChallenges[static_cast<size_t>(gm->challengeSelectedIndex)];
}

bool PlayerIsAi() { return DebugOptions::Current().playerIsAi; }

}  // namespace kestrova::race_context
