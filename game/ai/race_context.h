#pragma once
// What the drivers read about the race they are in: the session, the selected challenge and
// the developer switch that hands the player's car to the AI. Each answer may be missing
// (a sandbox or a test scene has no session or no challenge) and the callers fall back.

namespace kestrova {

struct ChallengeDefinition;
class RaceSequenceManager;

namespace race_context {

RaceSequenceManager* Session();
// The selected challenge, or null without a game manager or a selection (not logged: the
// drivers ask every step).
const ChallengeDefinition* Challenge();
bool PlayerIsAi();

}  // namespace race_context
}  // namespace kestrova
