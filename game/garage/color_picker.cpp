/*
 * Keeps one paint button matched to the selected car by checking the car, its paints and the
 * profile's unlocks on every update. A click hands the button's index to the selected car.
 */
#include "game/garage/color_picker.h"

#include "game/core/car_custo.h"
#include "game/core/game_manager.h"
#include "game/core/player_data.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace kestrova {

void ColorPicker::Awake() {
  button = gameObject().GetComponent<ui::Button>();
  if (button) {
    Ref<ColorPicker> self(this);
    // The listener holds a checked handle, since it may run after this component is gone. It looks
    // up the car at the click, so the paint goes to the car selected then.
    button->onClick.AddListener([self] {
      if (!self) return;
      if (CarCusto* car = GameManager::instance() ? GameManager::instance()->SelectedCar() : nullptr)
        car->SwitchColor(self->colorIndex);
    });
  }
}

void ColorPicker::SetOn(bool on) {
  if (color) color->SetEnabled(on);
  if (button) button->SetEnabled(on);
  if (price) price->SetEnabled(on);
  if (effect) effect->SetActive(on);
}

void ColorPicker::Update() {
  GameManager* gm = GameManager::instance();
  PlayerData* profile = PlayerData::instance();
  CarCusto* car = gm ? gm->SelectedCar() : nullptr;
  if (!car || !car->playable || !car->carDefRef || !profile || !profile->gParams) return;
  const auto& unlocks = profile->gParams->unlocks;
  if (colorIndex >= static_cast<int>(unlocks.size())) {
    if (locked) locked->SetActive(true);
    if (price) price->text = "???";
    return;
  }
  // The car has fewer paints than there are buttons, so this one disappears.
  if (colorIndex >= static_cast<int>(car->carDefRef->carPaints.size())) {
    SetOn(false);
    if (highlight) highlight->SetEnabled(false);
    if (locked) locked->SetActive(false);
    return;
  }
  SetOn(true);
  const Unlock& unlock = unlocks[colorIndex];
  const bool isLocked = !profile->IsIDUnlocked(unlock.unlockID);
  if (locked) locked->SetActive(isLocked);
  if (button) button->interactable = !isLocked;
  if (color) color->color = car->carDefRef->carPaints[colorIndex].uiColor;
  if (price) price->text = std::to_string(unlock.totalPointsToUnlock);
  // Blinks just on the change from locked to unlocked. wasLocked starts false, so a paint that is
  // already open at first sight stays still.
  if (wasLocked && !isLocked && highlight) {
    highlight->SetEnabled(true);
    // Ends an earlier fade so that two do not drive the same image.
    Tweens::Kill(highlight.get());
    Tweens::Fade(*highlight, 0.25f, 1.5f).SetLoops(10, LoopType::Yoyo);
  }
  wasLocked = isLocked;
}

}  // namespace kestrova
