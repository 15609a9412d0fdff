#pragma once
// The garage's main screen: the player's name, the progress counters and gauges, the car
// info and colours panels, the carousel buttons, the info pop-ups, scanning, photo mode and
// sharing, and the challenge selection (garage_challenges.cpp).

#include <string>

#include "platform/native_services.h"
#include "platform/objects.h"

namespace kestrova {

namespace ui {
class Button;
class Image;
class InputField;
class Text;
}  // namespace ui
class CarCusto;
class LocalizedText;
class ChallengeSelectionPanel;
class SlidingPanel;

class GarageUIManager : public Component, public Singleton<GarageUIManager> {
 public:
  static constexpr int kPlayerNameLimit = 16;  // characters

  // Panels and objects.
  Ref<GameObject> carUI, noCarUI, carInfoPanel, colorsPanel, colorsUnlockedPopup, challengeSelecButton,
      challengeSelecPanel, LeaderBoardPanel, carBar, infoPopup, helpCanvas, settingsCanvas, photoModeCanvas,
      nameChangeButton;
  Ref<GameObject> screenCanvas;  // the canvas of this screen (photo mode switches it off)
  // Texts.
  Ref<ui::Text> carInfoNameText, carInfoPanelText, pointsTotal, carOwned, totalAnchors, colorsUnlocked, totalColors,
      challengesUnlocked, totalChallenges, colorsUnlockedText, nameMessage;
  Ref<LocalizedText> infoPopupText, infoPopupTitle;
  // Gauges: images whose width is the percentage.
  Ref<ui::Image> carOwnedGauge, colorsProgressGauge, challengesProgressGauge;
  Ref<ui::Button> testDriveButton;
  Ref<ui::InputField> playerNameField;
  float idleTime = 0;

  void Awake() override;
  void Start() override;
  void Update() override;

  void SavePlayerName();
  void ToggleCarInfoPanel();
  // Shows or hides the car info and colours panels together.
  void ShowCarPanels(bool shown);
  void TapOnCar(CarCusto& car);
  void PlayCarSound();
  void SwitchColor(int colorIndex);
  void NextCar();
  void PreviousCar();
  void GoToLeftCar();
  void GoToRightCar();
  void OpenInfoPopup(const std::string& textKey);
  void CheckOpenInfoPopup(const std::string& popupID);
  void LaunchScan();
  void LaunchScanForReal();
  void PhotoMode();
  void ScreenshotAndShare();
  void EndScreenshot();
  void FinishedSharing(ShareResult result);
  void OpenWebPage();
  void OpenLeaderBoard();
  void ResetCameraTarget();
  void UISoundOK();
  void UISoundSlide();
  void UISoundCancel();

  // Challenge selection (garage_challenges.cpp).
  void OpenChallengeSelection();
  void CloseChallengeSelection();
  void SelectChallenge(int i);
  void NextChallenge();
  void PreviousChallenge();
  void StartTestDrive();

  // Why a name is refused (empty when it is acceptable): too long, or with control characters.
  static std::string CheckPlayerName(const std::string& name);

 private:
  void UpdateCounters();
  void HandleUnlockFlags();
  void IdleSpin();
  bool Shown(const Ref<GameObject>& object) const { return object && object->activeSelf(); }

  std::string defaultName_;
  std::string lastGoodName_;
  Vector2 lastTouch_;
  bool sharing_ = false;
};

}  // namespace kestrova
