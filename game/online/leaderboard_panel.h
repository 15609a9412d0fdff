#pragma once
// The leaderboard screen as the garage shows it: heading, the player's own rank, the top list
// in a scrolling view, the waiting and message line, the sign-in retry, the privacy switch with
// its confirmation and first-visit pop-ups, the share and privacy-notice buttons. The challenge
// cards are the garage's: it fills the "Challenges" column and binds them to SelectChallenge.

#include "game/online/leaderboard_manager.h"

namespace kestrova {

struct LeaderboardPanel {
  LeaderboardManager* manager = nullptr;
  GameObject* challenges = nullptr;  // the column the garage fills with the car's challenge cards
  ui::Button* closeButton = nullptr;
};

// Builds the screen under `parent` (a canvas object), inactive; showing it loads the scores.
LeaderboardPanel BuildLeaderboardPanel(GameObject& parent);

}  // namespace kestrova
