/*
 * Fills challenge cards from a list of definitions and keeps the garage's challenge button in step
 * with the car selection. SetChallenges stores the list, loads the pictures if that is still
 * pending, then fills one card per challenge and hides the rest. The stored list must be in place
 * before a card is filled, because whether a card is locked depends on its predecessor in it. The
 * button works on its own and reads the selection anew on every update.
 */
#include "game/garage/challenge_selection_panel.h"

#include "game/core/car_custo.h"
#include "game/core/challenge_definition.h"
#include "game/core/game_manager.h"
#include "game/core/player_data.h"
#include "game/core/string_extensions.h"
#include "game/debug/debug_options.h"
#include "game/garage/garage_carousel.h"
#include "platform/gestures.h"
#include "platform/rendering.h"

namespace kestrova {

namespace {
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};

// A null definition or a missing profile counts as not completed, so the card that follows stays
// locked.
bool Completed(const ChallengeDefinition* def) {
  PlayerData* profile = PlayerData::instance();
  return def && profile && profile->IsChallengeCompleted(*def);
}

// A variant without a picture, or an array that is still empty, gives a null sprite instead of a
// read past the end.
ui::SpritePtr At(const std::vector<ui::SpritePtr>& pictures, int v) {
  return v >= 0 && v < static_cast<int>(pictures.size()) ? pictures[v] : nullptr;
}

void SetScale(GameObject& card, float size) { card.transform().SetLocalScale({size, size, size}); }
}  // namespace

void ChallengeSelectionPanel::OnEnable() {
  if (holdsCamera) GarageCarousel::DisableFOS();
}

void ChallengeSelectionPanel::OnDisable() {
  // The camera and its orbit can be gone when the panel is disabled, so both are checked before
  // the orbit is switched back on.
  if (holdsCamera && Camera::main() && GarageCarousel::CameraOrbit()) GarageCarousel::CameraOrbit()->SetEnabled(true);
}

// The two open cards start separate chains. With only challenge 0 completed, cards 0, 1 and 3 are
// open while 2 and 4 are locked. A card whose predecessor lies outside the list counts as open.
bool ChallengeSelectionPanel::IsLocked(int i, const std::vector<const ChallengeDefinition*>& challenges) {
  if (DebugOptions::Current().allChallengesUnlocked || i == 0 || i == 3) return false;
  return i > 0 && i - 1 < static_cast<int>(challenges.size()) && !Completed(challenges[i - 1]);
}

void ChallengeSelectionPanel::SetChallenges(const std::vector<const ChallengeDefinition*>& challenges) {
  shown_ = challenges;
  // Must run before the cards are filled, since they take their sprites from these arrays.
  // Clearing the function afterwards keeps later calls from loading again.
  if (loadPictures) {
    loadPictures(*this);
    loadPictures = nullptr;
  }
  GameManager* gm = GameManager::instance();
  CarCusto* car = gm ? gm->SelectedCar() : nullptr;
  if (car && car->carDefRef && carName) {
    // The heading joins the names of the car and its group with " & ", as in "A & B", and goes
    // into the localized sentence as one piece.
    std::string heading = car->carDefRef->carNameText;
    for (const CarDefinition* other : car->carDefRef->carGroup)
      if (other) heading += " & " + other->carNameText;
    carName->text = FormatText(StringExtensions::Localize("GarageUI.Challenge.ChooseChallenge"), heading);
  }
  // Both loops share the index: with three challenges and five cards the first fills 0 to 2 and
  // the second hides 3 and 4. A null challenge leaves its card as it is.
  std::size_t i = 0;
  for (; i < challenges.size() && i < challengeButtons.size(); ++i)
    if (challenges[i]) SetChallenge(static_cast<int>(i), *challenges[i]);
  for (; i < challengeButtons.size(); ++i)
    if (challengeButtons[i]) challengeButtons[i]->gameObject().SetActive(false);
}

void ChallengeSelectionPanel::SetChallenge(int i, const ChallengeDefinition& def) {
  if (i < 0 || i >= static_cast<int>(challengeButtons.size()) || !challengeButtons[i]) return;
  ChallengeButton& card = *challengeButtons[i];
  card.gameObject().SetActive(true);
  // The card keeps the address and not a copy, so the definition has to outlive the card's use of
  // it.
  card.challDef = &def;
  if (card.challName) card.challName->text = StringExtensions::Localize(def.challengeName);
  const bool completed = Completed(&def);
  if (card.stamp) card.stamp->SetActive(completed);

  if (card.objectiveTitle) {
    PlayerData* profile = PlayerData::instance();
    GameManager* gm = GameManager::instance();
    if (completed && profile) {
      card.objectiveTitle->text = StringExtensions::Localize("ChallengeSelection.Best");
      if (card.objective)
        card.objective->text = profile->GetFormattedChallengeScore(def, gm ? gm->SelectedCar() : nullptr);
    } else {
      card.objectiveTitle->text = StringExtensions::Localize("ChallengeSelection.Objective");
      if (card.objective) card.objective->text = def.FormattedTargetScore();
    }
  }

  if (card.icon) {
    switch (def.type) {
      case ChallengeType::RACE: card.icon->sprite = versusSprite; break;
      case ChallengeType::TIME_ATTACK: card.icon->sprite = timeAttackSprite; break;
      case ChallengeType::TOP_SPEED: card.icon->sprite = speedTrapSprite; break;
      case ChallengeType::DELIVERY: card.icon->sprite = transportSprite; break;
      default: break;
    }
    // Comes after the sprite is chosen, because the size is taken from it.
    card.icon->SetNativeSize();
  }

  // Any scene without "Coast" in its name uses the circuit pictures.
  const bool coast = def.sceneName.find("Coast") != std::string::npos;
  const int v = def.trackVariant();
  GameManager* gm = GameManager::instance();
  // When SetChallenge is called without a stored list, the game's current challenges decide the
  // lock. With neither, the list is empty and the card is open.
  const bool isLocked = IsLocked(i, shown_.empty() && gm ? gm->validChallenges : shown_);
  // Both sizes must be set for the card to be scaled; at the default of 0 its scale is left alone.
  const bool sized = unlockedSize > 0 && lockedSize > 0;
  if (isLocked) {
    if (card.cg) card.cg->alpha = 0.5f;
    if (!coast)
      if (auto* own = card.gameObject().GetComponent<ui::CanvasGroup>()) own->alpha = 0.5f;
    if (card.trackImage) card.trackImage->sprite = At(coast ? coastBgLocked : circuitBgLocked, v);
    if (card.button) card.button->interactable = false;
    if (sized) SetScale(card.gameObject(), lockedSize);
  } else {
    if (card.trackImage) card.trackImage->sprite = At(coast ? coastBg : circuitBg, v);
    if (card.button) card.button->interactable = true;
    if (sized) SetScale(card.gameObject(), unlockedSize);
    if (card.cg) card.cg->alpha = 1;
  }
  if (card.trackName)
    card.trackName->text = StringExtensions::Localize(def.trackName) + "\n" +
                           StringExtensions::Localize("TrackName.Section") + " " + def.trackVariantString();
}

void ChallengeSelectButton::Awake() {
  but = gameObject().GetComponent<ui::Button>();
  img = gameObject().GetComponent<ui::Image>();
}

// Polls the selection and puts the button in one of three states: hint only, greyed, or usable.
void ChallengeSelectButton::Update() {
  GameManager* gm = GameManager::instance();
  // Without a selection the button and its image are disabled, leaving just the hint. The branch
  // further down has to enable them again.
  if (!gm || gm->carSelectedIndex < 0) {
    if (challengeText) challengeText->gameObject().SetActive(false);
    if (carSelectText) carSelectText->SetActive(true);
    if (but) but->SetEnabled(false);
    if (img) img->SetEnabled(false);
    return;
  }
  CarCusto* car = gm->SelectedCar();
  // A preview car has playable false: the button stays visible but is grey and does not react.
  const bool playable = car && car->playable;
  if (challengeText) {
    challengeText->gameObject().SetActive(true);
    challengeText->color = playable ? Color::white() : kGrey;
  }
  if (carSelectText) carSelectText->SetActive(false);
  if (but) {
    but->SetEnabled(true);
    but->interactable = playable;
  }
  if (img) {
    img->SetEnabled(true);
    img->color = playable ? Color::white() : kGrey;
  }
}

}  // namespace kestrova
