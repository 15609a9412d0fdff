/*
 * Fills a leaderboard row from one score and keeps the garage's leaderboard button in step with
 * the selected car. Each widget is tested before use, so a row or button may lack some of them.
 */
#include "game/online/leaderboard_entry.h"

#include "game/core/car_custo.h"
#include "game/core/game_manager.h"

namespace kestrova {

void LeaderboardEntry::SetScore(int rank, const std::string& playerName, const std::string& score, bool isPlayer,
                                bool verified) {
  if (Rank) {
    Rank->text = std::to_string(rank);
    Rank->color = isPlayer ? myRankColor : normalRankColor;
  }
  if (PlayerName) PlayerName->text = playerName;
  if (Score) Score->text = score;
  if (rankBg) rankBg->color = isPlayer ? myColor : normalColor;
  if (background) background->color = isPlayer ? myBgColor : normalBgColor;
  if (verifiedMark) verifiedMark->SetActive(verified);
  // Only a verified run can be raced; LeaderboardManager::RaceAgainst turns the others away as
  // well.
  if (raceButton) raceButton->gameObject().SetActive(verified);
}

void LeaderboardButton::Awake() {
  text_ = gameObject().GetComponentInChildren<ui::Text>(true);
  button_ = gameObject().GetComponent<ui::Button>();
  image_ = gameObject().GetComponent<ui::Image>();
}

void LeaderboardButton::Update() {
  GameManager* gm = GameManager::instance();
  CarCusto* car = gm ? gm->SelectedCar() : nullptr;
  // No game manager, no selected car and no car definition all switch the button off, just as the
  // car "KB2" does.
  bool enabled = car && car->carDefRef && car->carDefRef->ID != "KB2";
  Color tint = enabled ? Color::white() : Color{0.5f, 0.5f, 0.5f, 1};
  if (button_) button_->interactable = enabled;
  if (text_) text_->color = tint;
  if (image_) image_->color = tint;
}

}  // namespace kestrova
