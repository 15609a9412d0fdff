#pragma once
// The garage's doors to the leaderboard screen and the settings panel: both screens are built
// over the garage, the leaderboard with a column of the selected car's challenge cards that
// choose the board shown, and two buttons in the garage's side column open them.

namespace kestrova {

class GameObject;
class GarageUIManager;

// `canvas` holds the screens; `buttons` the side column the two buttons join, from `top` (y,
// downwards) on.
void BuildLeaderboardAndSettings(GarageUIManager& screen, GameObject* canvas, GameObject* buttons, float top);

}  // namespace kestrova
