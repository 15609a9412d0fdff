#pragma once
// The scan screen: waits for a recognised target, shows its car and fills the gauge over
// `gaugeFillTime`, then returns to the garage where the car is unlocked. Also the "can't
// scan" path: photo mode, the shutter flash and the support mail with a screenshot.

#include <string>
#include <vector>

#include "platform/native_services.h"
#include "platform/objects.h"
#include "platform/ui.h"

namespace kestrova {

class CarScanManager : public Component {
 public:
  static constexpr const char* kSupportSubject = "Kestrova - Can't Scan my Car";

  bool closing = false;
  float timeInScreen = 0;
  Ref<GameObject> scanningFeedback;
  float gaugeFillTime = 2;
  Ref<GameObject> preScanText;
  Ref<GameObject> fullGaugeParent;  // its children are the gauge segments, in order
  Ref<ui::Text> percentageText;
  Ref<ui::Text> debugScanStateText;
  std::vector<Ref<ui::Image>> colorsToChangeWhenScanned;
  Color scannedColor{0.35f, 0.85f, 0.45f, 1};
  Ref<GameObject> photoModeCanvas;
  Ref<ui::Image> carPreview;
  std::vector<Ref<GameObject>> carModels;

  // Written when the screenshot for the support mail is taken (tests and the mail read it).
  std::string lastScreenshotPath;

  void Start() override;
  void Update() override;

  void ValidateCarFound(const std::string& carName, GameObject* carGo);
  void ShowModel(GameObject& car);
  void CloseScanMode();
  void PressCantScan();
  void PhotoMode();
  void TakePicture();
  void ClosePhotoMode();
  void SendScreenshotByMail();
  void FinishedSharing(MailResult result);
  void SetDebugScanStateText(const std::string& newState);

  // The support mail's body for this device.
  static std::string SupportMailBody();

 private:
  void StartScreen();
  void ComposeMail(const std::string& attachment);
  void SetCanvasVisible(bool visible);
};

}  // namespace kestrova
