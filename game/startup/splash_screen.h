#pragma once
// The start-up scene's flow: copy the scan target database to the data folder, sign in, then
// after two seconds either welcome a first-time player (scan a car, or visit the garage) or
// take a returning player straight to the garage. The splash shows a loading percentage.

#include <memory>
#include <string>

#include "platform/objects.h"
#include "platform/scenes.h"
#include "platform/scheduling.h"
#include "platform/ui.h"

namespace kestrova {

// The tracker's dataset sub-folder, under the packaged data and under the data folder.
inline constexpr const char* kTrackerDatasetFolder = "scan";
inline constexpr const char* kTrackerDatasetFiles[] = {"Benelux Scan DB.dat", "Benelux Scan DB.xml"};

class SplashScreen : public Component {
 public:
  float loadingDelay = 2;
  bool extractionDone = false;
  bool waitDone = false;
  Ref<ui::Text> loadingText;
  std::shared_ptr<AsyncOperation> operation;
  float timeInScene = 0;
  Ref<ui::Image> fader;
  bool waitingForCameraPermission = false;

  void Start() override;
  void Update() override;

  void CheckWelcomePopup();
  void LoadGarage();
  void LoadInitialScan();
  void LoadCorrectScene();
  void ContinueLoading();
  // The app gained or lost focus (on the desktop: the camera prompt was answered).
  void OnApplicationFocus(bool hasFocus);

  Task ExtractObbDatasets();
  Task WaitForCameraAuthorization();
  Task Fade();
  Task LoadNextSceneAfter(float seconds);
  // Writes `data` to `outputPath` in one atomic step (a killed start leaves no half file).
  static bool Save(const std::vector<std::uint8_t>& data, const std::string& outputPath);

  // The caption's text for the current time and load.
  std::string LoadingCaption() const;

 private:
  void InitialiseTracker();
};

// The pop-up "PrivacyPopup": consent before the first challenge.
class SplashPrivacyPopup : public Component {
 public:
  static constexpr const char* kTemplate = "PrivacyPopup";

  Ref<ui::Button> confirmButton, cancelButton;

  void OpenUrl(const std::string& locID);
  void Confirm();
  void Cancel();
};

}  // namespace kestrova
