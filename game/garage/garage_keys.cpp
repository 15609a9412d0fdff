/*
 * Turns key presses into garage actions, checked on each Update. A focused text field keeps the
 * keyboard to itself; otherwise the close keys go through CloseTop, and the arrows are reached
 * only when no page or pop-up covers the garage. CloseTop tries the panels in a fixed order and
 * closes one per call, so repeated presses take them off one at a time. The arrows drive the
 * challenge cards while their panel is open and the carousel when it is not.
 */
#include "game/garage/garage_keys.h"

#include "game/core/game_manager.h"
#include "game/garage/challenge_selection_panel.h"
#include "game/garage/garage_ui_manager.h"
#include "game/garage/popup_controller.h"
#include "game/startup/splash_screen.h"
#include "game/startup/startup_popups.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace kestrova {

namespace {
// Takes the parents into account, so a panel left active under a hidden parent counts as closed.
bool Open(const Ref<GameObject>& object) { return object && object->activeInHierarchy(); }
bool TypingInAField() {
  ui::EventSystem* events = ui::EventSystem::current();
  GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
  auto* field = selected ? selected->GetComponent<ui::InputField>() : nullptr;
  return field && field->isFocused();
}
// Moves the chosen challenge to the next open card (locked cards cannot be chosen).
void StepChallenge(GarageUIManager& screen, bool next) {
  GameManager* gm = GameManager::instance();
  if (!gm) return;
  const auto& challenges = gm->validChallenges;
  // Bounded by the number of challenges, so the loop ends even when every card is locked; with an
  // empty list nothing is stepped.
  for (std::size_t tries = 0; tries < challenges.size(); ++tries) {
    next ? screen.NextChallenge() : screen.PreviousChallenge();
    if (ChallengeSelectionPanel::IsLocked(gm->challengeSelectedIndex, challenges)) continue;
    // A card is chosen: the focus goes back to the menu's default, Start.
    if (ui::EventSystem* events = ui::EventSystem::current(); events && events->focusShown())
      events->SetSelectedGameObject(nullptr);
    return;
  }
}
}  // namespace

bool GarageKeys::CloseTop() {
  if (PopupController* layer = PopupController::Instance(); layer && layer->gameObject().activeSelf()) {
    layer->ExitPopup();
    return true;
  }
  if (auto* privacy = GameObject::FindObjectOfType<SplashPrivacyPopup>()) {
    privacy->Cancel();
    return true;
  }
  GarageUIManager* screen = GarageUIManager::instance();
  if (!screen) return false;
  for (const Ref<GameObject>& panel : {screen->infoPopup, screen->colorsUnlockedPopup})
    if (Open(panel)) {
      panel->SetActive(false);
      return true;
    }
  if (Open(screen->challengeSelecPanel)) {
    screen->CloseChallengeSelection();
    return true;
  }
  for (const Ref<GameObject>& panel : closable)
    if (Open(panel)) {
      panel->SetActive(false);
      return true;
    }
  // Hiding the photo canvas is not enough: FinishedSharing brings back the screen canvas that
  // PhotoMode switched off and clears the sharing flag.
  if (Open(screen->photoModeCanvas)) {
    screen->photoModeCanvas->SetActive(false);
    screen->FinishedSharing(ShareResult::Cancelled);
    return true;
  }
  return false;
}

void GarageKeys::Update() {
  GarageUIManager* screen = GarageUIManager::instance();
  if (!screen || TypingInAField()) return;
  // Escape is ignored when the UI has already consumed it. Either close key ends the update here,
  // so an arrow pressed in the same frame has no effect.
  if ((Input::GetKeyDown(KeyCode::Escape) && !ui::KeyConsumed(KeyCode::Escape)) ||
      Input::GetKeyDown(KeyCode::GamepadB)) {
    if (CloseTop()) screen->UISoundCancel();
    return;
  }
  if (PopupController* layer = PopupController::Instance(); layer && layer->gameObject().activeSelf()) return;
  const bool choosing = Open(screen->challengeSelecPanel);
  // A page over the garage (help, history, settings, a pop-up) has the arrows to itself.
  for (const Ref<GameObject>& panel : closable)
    if (Open(panel)) return;
  for (const Ref<GameObject>& panel : {screen->infoPopup, screen->colorsUnlockedPopup})
    if (Open(panel)) return;
  // Enter presses the focused control (the Challenges button, then Start), see ui::Navigation.
  if (Input::GetKeyDown(KeyCode::LeftArrow)) choosing ? StepChallenge(*screen, false) : screen->GoToLeftCar();
  if (Input::GetKeyDown(KeyCode::RightArrow)) choosing ? StepChallenge(*screen, true) : screen->GoToRightCar();
}

}  // namespace kestrova
