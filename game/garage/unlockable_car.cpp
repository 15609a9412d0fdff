/*
 * Shows the points needed for the locked car and turns a tap on it into a camera move. Start keeps
 * the label in step with language changes until OnDestroy, while OnPress stores the position that
 * OnTap measures its movement against.
 */
#include "game/garage/unlockable_car.h"

#include "game/core/player_data.h"
#include "game/core/string_extensions.h"
#include "game/garage/floating_label.h"
#include "game/garage/garage_carousel.h"
#include "game/garage/garage_ui_manager.h"
#include "platform/ui.h"

namespace kestrova {

void UnlockableCar::Start() {
  unlockText = nullptr;
  for (Transform* child : transform().children())
    if (child->gameObject().CompareTag(kLabelTag)) unlockText = &child->gameObject();
  languageChanged_ =
      Localization::Instance().languageChanged.Subscribe([this](Localization& l) { OnLanguageChanged(l); });
}

void UnlockableCar::OnDestroy() { languageChanged_.Unsubscribe(); }

void UnlockableCar::OnLanguageChanged(Localization&) {
  FloatingLabel* label = gameObject().GetComponentInChildren<FloatingLabel>(true);
  PlayerData* profile = PlayerData::instance();
  if (!label || !profile || !profile->gParams) return;
  // Stays 0 when the profile's parameters have no Bonus_Car entry, so the label then reads zero
  // points.
  int points = 0;
  for (const Unlock& unlock : profile->gParams->unlocks)
    if (unlock.unlockID == "Bonus_Car") points = unlock.totalPointsToUnlock;
  label->text = FormatText(StringExtensions::Localize("GarageUI.VelisaLocked"), std::to_string(points));
}

void UnlockableCar::OnPress(Vector2 screenPosition) { touchPos = screenPosition; }

void UnlockableCar::OnTap(Vector2 screenPosition) {
  if (!garageUIManager) garageUIManager = GarageUIManager::instance();
  // A release more than 10 units from the press is not a tap: from (100, 100) to (106, 108) is
  // exactly 10 and still counts.
  if ((screenPosition - touchPos).magnitude() > 10) return;
  ui::EventSystem* events = ui::EventSystem::current();
  if (events && events->currentSelectedGameObject()) return;
  if (!garageUIManager) return;
  auto shown = [](const Ref<GameObject>& o) { return o && o->activeSelf(); };
  // An open help or settings canvas keeps the tap from moving the camera behind it.
  if (shown(garageUIManager->helpCanvas) || shown(garageUIManager->settingsCanvas)) return;
  if (ui::IsPointerOverUI(screenPosition)) return;
  if (GarageCarousel* carousel = GarageCarousel::instance()) carousel->SetCameraTarget(gameObject());
}

}  // namespace kestrova
