#pragma once
// The results panel of the HUD; the race sequence fills it when the drive ends.

#include "platform/objects.h"
#include "platform/ui.h"

namespace kestrova {

class ResultsPanel : public Component {
 public:
  Ref<ui::Text> resultTitle;
  Ref<ui::Text> yourScoreTitle;
  Ref<ui::Text> scoreText;
  Ref<ui::Text> objectiveTitle;
  Ref<ui::Text> objectiveText;
  Ref<ui::Text> leaderboardPositionText;  // the leaderboard fills it
  Color GoodColor{0.2f, 0.85f, 0.3f, 1};
  Color BadColor{0.92f, 0.2f, 0.15f, 1};
  Color NeutralColor{0.8f, 0.8f, 0.8f, 1};
};

}  // namespace kestrova
