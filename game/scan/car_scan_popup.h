#pragma once
// The loading pop-up that brings the player into the scan: it loads the garage (so the scan
// returns to a ready garage), then the scan scene, showing the progress of both. The first
// time it stays over the scan as an explanation with its two buttons; later it closes itself.

#include <memory>

#include "game/garage/popup_controller.h"
#include "platform/scenes.h"

namespace kestrova {

class CarScanPopup : public PopupInfo {
 public:
  static constexpr const char* kName = "CarScanPopup";

  Ref<ui::Text> loadingText;
  std::shared_ptr<AsyncOperation> operation;
  bool done = false;
  bool firstLoadDone = false;

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  void ShowButtons(bool shown);
  void SetLoadingText(int percent);
};

// Registers the pop-up's template ("Prefabs/UI/Popups/CarScanPopup") and the can't-scan
// pop-up ("CantScanPopup") with their localized texts.
void RegisterScanPopups();

}  // namespace kestrova
