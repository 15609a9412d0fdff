/*
 * Loads two scenes one after the other and shows them as one percentage from 0 to 100. OnEnable
 * resets the state and starts the first load; Update then polls the current operation each frame
 * and swaps in the second when the first is done. The run ends on a failed load, on an immediate
 * exit when the stored flag is 1, or with the two buttons shown. Each of these sets `done`, which
 * turns later Updates into no-ops until the next OnEnable.
 */
#include "game/scan/car_scan_popup.h"

#include <cmath>

#include "game/core/profile_keys.h"
#include "game/core/scene_names.h"
#include "game/core/string_extensions.h"
#include "game/core/template_catalog.h"
#include "game/garage/popup_panel.h"
#include "game/garage/ui_kit.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace kestrova {

void CarScanPopup::ShowButtons(bool shown) {
  if (ConfirmButton) ConfirmButton->gameObject().SetActive(shown);
  if (CancelButton) CancelButton->gameObject().SetActive(shown);
}

void CarScanPopup::SetLoadingText(int percent) {
  if (loadingText)
    loadingText->text = FormatText(StringExtensions::Localize("CarScanLoad.LoadingText"), std::to_string(percent));
}

void CarScanPopup::OnEnable() {
  // Both flags go back to false so that showing the same object again starts over with the first
  // load.
  done = false;
  firstLoadDone = false;
  operation = Engine::Current().scenes().LoadSceneAsync(scene_names::kGarage, LoadSceneMode::Single);
  if (loadingText) loadingText->gameObject().SetActive(true);
  SetLoadingText(0);
  ShowButtons(false);
}

void CarScanPopup::Update() {
  if (done) return;
  // Tested before progress is read, because `operation` may be null; in that case the log line
  // carries no reason.
  if (!operation || operation->failed()) {
    Log::Error("The scan could not be loaded" + (operation ? ": " + operation->error() : std::string()));
    // Set on the failure path too, so a further Update neither logs the error again nor exits
    // twice.
    done = true;
    ExitPopup();
    return;
  }
  // Each load fills half the range: at progress 0.5 this is 25, shown as 25 in the first load and
  // as 75 in the second.
  int progress = static_cast<int>(std::floor(operation->progress() * 50));
  if (!firstLoadDone) {
    if (operation->isDone()) {
      // From here `operation` is the second load, while `progress` still belongs to the first; the
      // return below leaves the new one to the next Update.
      operation = Engine::Current().scenes().LoadSceneAsync(scene_names::kCarScan, LoadSceneMode::Single);
      firstLoadDone = true;
    } else {
      SetLoadingText(progress);
    }
    return;
  }
  if (!operation->isDone()) {
    SetLoadingText(progress + 50);
    return;
  }
  // OnDisable writes this flag, so during the first showing it is still the default 0 and the
  // buttons appear.
  if (PlayerPrefs::GetInt(profile_keys::kFirstScanLoaded, 0) == 1) {
    ExitPopup();
  } else {
    if (loadingText) loadingText->gameObject().SetActive(false);
    ShowButtons(true);
  }
  done = true;
}

void CarScanPopup::OnDisable() { PlayerPrefs::SetInt(profile_keys::kFirstScanLoaded, 1); }

void RegisterScanPopups() {
  std::string folder = PopupController::kTemplateFolder;
  TemplateCatalog::Register(Prefab(folder + CarScanPopup::kName, [](GameObject& root) {
    auto* popup = root.AddComponent<CarScanPopup>();
    BuildPopupPanel(root, *popup,
                    {.size = {660, 380},
                     .title = StringExtensions::Localize("Popup.CarScanPopup.Title"),
                     .text = StringExtensions::Localize("Popup.CarScanPopup.Text"),
                     .confirm = StringExtensions::Localize("Popup.CarScanPopup.Confirm"),
                     .cancel = StringExtensions::Localize("Popup.CarScanPopup.Cancel")});
    // The progress line sits where the buttons come once both scenes are in.
    GameObject* line = garage_ui::Place(&root, "LoadingText", {0.5f, 0}, {0, 34}, {560, 56});
    // Starts empty because OnEnable writes the percentage.
    ui::Text* text = garage_ui::AddText(*line, "", 26, ui::TextAnchor::MiddleCenter);
    popup->loadingText = text;
  }));
  // Texts are looked up when the panel is made, once the localization table is in.
  if (!TemplateCatalog::Find(folder + "CantScanPopup"))
    TemplateCatalog::Register(Prefab(folder + "CantScanPopup", [](GameObject& root) {
      // No size is given here, so the panel keeps the default of its options.
      auto* info = root.AddComponent<PopupInfo>();
      BuildPopupPanel(root, *info,
                      {.title = StringExtensions::Localize("Popup.CantScanPopup.Title"),
                       .text = StringExtensions::Localize("Popup.CantScanPopup.Text"),
                       .confirm = StringExtensions::Localize("Popup.CantScanPopup.Confirm"),
                       .cancel = StringExtensions::Localize("Popup.CantScanPopup.Cancel")});
    }));
}

}  // namespace kestrova
