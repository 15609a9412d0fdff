#pragma once
// The challenge cards of a car: its challenges in order, each with its name, type icon, track
// picture and name, the objective or the player's best result and a completion stamp.
// Challenges open in a chain: a card is open when the one before it is completed, except the
// first and the fourth. The leaderboard screen lists a car's challenges with the same panel.

#include <functional>
#include <vector>

#include "platform/objects.h"
#include "platform/ui.h"

namespace kestrova {

struct ChallengeDefinition;

class ChallengeButton : public Component {
 public:
  const ChallengeDefinition* challDef = nullptr;
  Ref<ui::Button> button;
  Ref<ui::Image> trackImage;
  Ref<GameObject> stamp;  // shown when completed
  Ref<ui::Image> icon;
  Ref<ui::Text> challName, trackName, objective;
  Ref<ui::Text> objectiveTitle;  // optional
  Ref<ui::CanvasGroup> cg;       // optional
};

class ChallengeSelectionPanel : public Component {
 public:
  std::vector<Ref<ChallengeButton>> challengeButtons;
  float unlockedSize = 0, lockedSize = 0;
  // Track pictures by variant (A, B, C, D, test drive), open and locked.
  std::vector<ui::SpritePtr> circuitBg, coastBg, circuitBgLocked, coastBgLocked;
  ui::SpritePtr versusSprite, timeAttackSprite, speedTrapSprite, transportSprite;
  Ref<ui::Text> carName;  // optional heading
  // Fills the picture arrays the first time cards are filled (the pictures are large, and a
  // garage visit may never open the cards); unset when the arrays are set up front.
  std::function<void(ChallengeSelectionPanel&)> loadPictures;
  // The garage camera's orbit is switched off while the panel is shown (not for the
  // leaderboard's copy).
  bool holdsCamera = true;

  void OnEnable() override;
  void OnDisable() override;

  void SetChallenges(const std::vector<const ChallengeDefinition*>& challenges);
  void SetChallenge(int i, const ChallengeDefinition& def);
  // Whether card i of a car's list is locked: the card before it is not completed (cards 0
  // and 3 are always open, and so is every card with the developer switch).
  static bool IsLocked(int i, const std::vector<const ChallengeDefinition*>& challenges);

 private:
  std::vector<const ChallengeDefinition*> shown_;
};

// The garage button that opens the panel: greyed for a preview, a hint without a selection.
class ChallengeSelectButton : public Component {
 public:
  Ref<ui::Text> challengeText;
  Ref<GameObject> carSelectText;
  Ref<ui::Button> but;
  Ref<ui::Image> img;

  void Awake() override;
  void Update() override;
};

}  // namespace kestrova
