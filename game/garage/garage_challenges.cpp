/*
 * Runs the challenge side of the garage screen, from opening the cards to loading the race.
 * Opening copies the selected car's challenges into the game manager's validChallenges and clears
 * the choice; the select, next and previous calls then move challengeSelectedIndex within that
 * list, and StartTestDrive hands the chosen challenge's scene name to RaceLaunch. The leaderboard
 * fills its own panel but shares the same list and index, so opening it also drops a choice made
 * on the cards.
 */
#include "game/core/car_custo.h"
#include "game/core/game_manager.h"
#include "game/core/profile_keys.h"
#include "game/core/template_catalog.h"
#include "game/garage/challenge_selection_panel.h"
#include "game/garage/garage_ui_manager.h"
#include "game/race/race_launch.h"
#include "game/startup/splash_screen.h"
#include "game/startup/startup_popups.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace kestrova {

namespace {
ChallengeSelectionPanel* PanelIn(const Ref<GameObject>& object) {
  return object ? object->GetComponentInChildren<ChallengeSelectionPanel>(true) : nullptr;
}
}  // namespace

// A missing privacy flag reads as "false" and brings up the privacy pop-up instead of the cards.
// Its confirm button runs this method again from the top, so the flag is read afresh before the
// cards open.
void GarageUIManager::OpenChallengeSelection() {
  if (PlayerPrefs::GetString(profile_keys::kPrivacyOK, "false") == "false") {
    // A pop-up already on screen has its buttons wired, so a second request adds no copy on top of
    // it.
    if (GameObject::FindObjectOfType<SplashPrivacyPopup>()) return;
    RegisterStartupPopups();
    const Prefab* privacy = TemplateCatalog::Find(SplashPrivacyPopup::kTemplate);
    GameObject* popup = privacy ? Instantiate(*privacy) : nullptr;
    auto* splash = popup ? popup->GetComponentInChildren<SplashPrivacyPopup>(true) : nullptr;
    if (!splash) {
      Log::Error("No privacy pop-up template " + std::string(SplashPrivacyPopup::kTemplate));
      return;
    }
    // The listeners hold a Ref and test it, because the pop-up's buttons may be pressed after this
    // manager is gone.
    Ref<GarageUIManager> self(this);
    if (splash->cancelButton)
      splash->cancelButton->onClick.AddListener([self] {
        if (self) self->CloseChallengeSelection();
      });
    if (splash->confirmButton)
      splash->confirmButton->onClick.AddListener([self] {
        if (self) self->OpenChallengeSelection();
      });
    return;
  }
  CheckOpenInfoPopup("Challenge");
  GameManager& gm = *GameManager::instance();
  CarCusto* car = gm.SelectedCar();
  if (!car || !car->carDefRef) {
    Log::Error("Please select a car");
    return;
  }
  gm.validChallenges = car->carDefRef->challenges;
  // The panel is filled while it may still be hidden, so the cards belong to this car by the time
  // it is shown.
  if (ChallengeSelectionPanel* panel = PanelIn(challengeSelecPanel)) panel->SetChallenges(gm.validChallenges);
  if (challengeSelecPanel) challengeSelecPanel->SetActive(true);
  // -1 means nothing is chosen. An index left from another car would point into a different list.
  gm.challengeSelectedIndex = -1;
}

void GarageUIManager::CloseChallengeSelection() {
  if (challengeSelecPanel) challengeSelecPanel->SetActive(false);
  gameObject().SetActive(true);
}

void GarageUIManager::SelectChallenge(int i) {
  GameManager& gm = *GameManager::instance();
  // An index outside the list leaves the earlier choice as it was.
  if (i >= 0 && i < static_cast<int>(gm.validChallenges.size())) gm.challengeSelectedIndex = i;
}

void GarageUIManager::NextChallenge() {
  GameManager& gm = *GameManager::instance();
  const int n = static_cast<int>(gm.validChallenges.size());
  if (n == 0) return;
  // Wraps past the end: with 3 challenges, 2 goes to 0. From -1 the first step lands on 0.
  gm.challengeSelectedIndex = gm.challengeSelectedIndex + 1 >= n ? 0 : gm.challengeSelectedIndex + 1;
}

void GarageUIManager::PreviousChallenge() {
  GameManager& gm = *GameManager::instance();
  const int n = static_cast<int>(gm.validChallenges.size());
  if (n == 0) return;
  // Wraps below the start: with 3 challenges, 0 goes to 2, and so does -1, since -2 is also below
  // 0.
  gm.challengeSelectedIndex = gm.challengeSelectedIndex - 1 < 0 ? n - 1 : gm.challengeSelectedIndex - 1;
}

void GarageUIManager::StartTestDrive() {
  Log::Info("start test drive");
  GameManager& gm = *GameManager::instance();
  if (gm.carSelectedIndex < 0) gm.carSelectedIndex = 0;
  const ChallengeDefinition* challenge = gm.SelectedChallenge();
  // Without a chosen challenge there is no scene to load, so the call ends before the launcher is
  // looked up.
  if (!challenge) return;
  Log::Info("load test drive scene");
  RaceLaunch* launch = RaceLaunch::instance();
  if (!launch) {
    Log::Error("No race launch on the game manager: the race cannot start");
    return;
  }
  launch->StartLoadRace(challenge->sceneName);
}

void GarageUIManager::OpenLeaderBoard() {
  GameManager& gm = *GameManager::instance();
  CarCusto* car = gm.SelectedCar();
  if (!car || !car->carDefRef) {
    Log::Error("Please select a car");
    return;
  }
  gm.validChallenges = car->carDefRef->challenges;
  if (ChallengeSelectionPanel* panel = PanelIn(LeaderBoardPanel)) panel->SetChallenges(gm.validChallenges);
  gm.challengeSelectedIndex = -1;
}

}  // namespace kestrova
