/*
 * Drives the garage's two reading pages. The help panel builds its localization keys from a page
 * number and wraps at both ends; the history panel shows the game manager's selected car and moves
 * that selection through GarageUIManager, then reads it again.
 */
#include "game/garage/garage_pages.h"

#include "game/core/car_custo.h"
#include "game/core/game_manager.h"
#include "game/core/string_extensions.h"
#include "game/garage/garage_ui_manager.h"
#include "game/garage/ui_kit.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace kestrova {

// Help opens on page 1 each time it is enabled, whatever page was left open.
void HelpPanel::OnEnable() {
  currentPage = 1;
  LoadPage();
}

void HelpPanel::LoadPage() {
  const std::string n = std::to_string(currentPage);
  Log::Info("Loading Help Page " + n);
  // The page number is part of the key: page 2 reads HelpPanel.Title2 and HelpPanel.Page2, so
  // raising pageCount needs matching texts.
  if (title) title->text = StringExtensions::Localize("HelpPanel.Title" + n);
  if (mainText) mainText->text = StringExtensions::Localize("HelpPanel.Page" + n);
}

void HelpPanel::NextPage() { GoToPage(currentPage >= pageCount ? 1 : currentPage + 1); }
void HelpPanel::PreviousPage() { GoToPage(currentPage <= 1 ? pageCount : currentPage - 1); }

void HelpPanel::GoToPage(int i) {
  // Out-of-range pages wrap rather than clamp: with 4 pages, 0 or less gives 4 and 5 gives 1.
  currentPage = i <= 0 ? pageCount : (i > pageCount ? 1 : i);
  LoadPage();
}

void CarHistoryPanel::Awake() { gm = GameManager::instance(); }

void CarHistoryPanel::OnEnable() { LoadSelected(); }

void CarHistoryPanel::LoadSelected() {
  // Looked up again in case no game manager existed when Awake ran.
  if (!gm) gm = GameManager::instance();
  CarCusto* car = gm ? gm->SelectedCar() : nullptr;
  LoadCarData(car ? car->carDefRef : nullptr);
}

void CarHistoryPanel::LoadCarData(const CarDefinition* carDef) {
  // With no car selected the page keeps the texts it already shows.
  if (!carDef) return;
  const bool hidden = carDef->ID == "KB2";
  if (carName)
    carName->text = hidden ? StringExtensions::Localize("Velisa_Hidden")
                           : FormatText(StringExtensions::Localize("GarageUI.CarHistory.Title"), carDef->carNameText);
  if (carPerfs) carPerfs->text = carDef->carInfoText;
  if (carHistory) carHistory->text = StringExtensions::Localize(carDef->carHistoryText);
  if (carSide) {
    carSide->color = hidden ? Color{0.35f, 0.35f, 0.35f, 1} : Color::white();
    carSide->sprite = garage_ui::Sprite("car_side");
  }
}

void CarHistoryPanel::PreviousCar() {
  if (!uiManager) uiManager = GarageUIManager::instance();
  if (uiManager) uiManager->GoToLeftCar();
  // Comes after the move, because it takes the car from the game manager's current selection.
  LoadSelected();
}

void CarHistoryPanel::NextCar() {
  if (!uiManager) uiManager = GarageUIManager::instance();
  if (uiManager) uiManager->GoToRightCar();
  LoadSelected();
}

}  // namespace kestrova
