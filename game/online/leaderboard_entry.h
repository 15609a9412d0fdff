#pragma once
// One row of the leaderboard list, and the garage's leaderboard button.

#include <string>

#include "platform/objects.h"
#include "platform/ui.h"

namespace kestrova {

class LeaderboardEntry : public Component {
 public:
  Ref<ui::Text> Rank, PlayerName, Score;
  Ref<ui::Image> rankBg, background;
  Ref<GameObject> verifiedMark;  // shown on an entry whose run the server re-simulated
  Ref<ui::Button> raceButton;    // races the entry's run as a ghost; shown with the mark
  Ref<ui::Text> runState;        // the player's own row: what became of the last posted run
  Color normalColor = Color::white(), myColor{1, 0.78f, 0.1f, 1};
  Color normalBgColor{0.12f, 0.13f, 0.16f, 0.85f}, myBgColor{0.25f, 0.2f, 0.05f, 0.95f};
  Color normalRankColor{0.1f, 0.1f, 0.1f, 1}, myRankColor = Color::black();

  void SetScore(int rank, const std::string& playerName, const std::string& score, bool isPlayer,
                bool verified = false);
};

// Enabled and white when a playable car other than the bonus car is selected; grey otherwise.
class LeaderboardButton : public Component {
 public:
  void Awake() override;
  void Update() override;

 private:
  Ref<ui::Text> text_;
  Ref<ui::Button> button_;
  Ref<ui::Image> image_;
};

}  // namespace kestrova
