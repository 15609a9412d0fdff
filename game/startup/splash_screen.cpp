/*
 * Runs the start-up screen: it applies the stored accessibility choices, copies the tracker
 * datasets to the persistent data folder, signs the player in and picks the next scene. Start
 * schedules a check that goes straight to the garage, or on a first load offers a welcome panel
 * leading to the car scan or the garage. ContinueLoading is a second way on, which waits for both
 * its delay and the extraction. The scene loads share operation, from which the caption takes its
 * progress.
 */
#include "game/startup/splash_screen.h"

#include <algorithm>
#include <cmath>

#include "game/core/audio_manager.h"
#include "game/core/profile_keys.h"
#include "game/core/scene_names.h"
#include "game/core/string_extensions.h"
#include "game/garage/popup_controller.h"
#include "game/startup/controls_config.h"
#include "platform/analytics.h"
#include "platform/ar.h"
#include "platform/device.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/native_services.h"

namespace kestrova {

namespace {
// Start-up does not wait for the sign-in, and a failure is only logged.
void SignIn() {
  Log::Info("Authenticate");
  GameServices* services = NativeServices::Current().gameServices;
  if (!services) {
    Log::Info("Sign-In Failed with error no game services");
    return;
  }
  services->SignIn([services](const std::string& error) {
    if (!error.empty()) {
      Log::Info("Sign-In Failed with error " + error);
      return;
    }
    Log::Info("Sign-In Successfully");
    Log::Info("Local User Details : " + Describe(services->GetLocalPlayer()));
  });
}

const char* LanguageCodeFor(SystemLanguage language) {
  switch (language) {
    case SystemLanguage::French: return "fr";
    case SystemLanguage::Dutch: return "nl";
    default: return "en";
  }
}
}  // namespace

void SplashScreen::Start() {
  ControlsConfig::ApplyStoredAccessibility();
  StartTask(ExtractObbDatasets());
  SignIn();
  Invoke([this] { CheckWelcomePopup(); }, 2);
}

void SplashScreen::Update() {
  timeInScene += Time::deltaTime();
  if (loadingText) loadingText->text = LoadingCaption();
}

std::string SplashScreen::LoadingCaption() const {
  // The caption averages a timed ramp, full at a timeInScene of 2, and the real load progress. At
  // 1 with a load half done it shows (50 + 50) / 2 = 50; with no load begun it stops at 50.
  float ramp = std::clamp(timeInScene * 50, 0.0f, 100.0f);
  float load = operation ? operation->progress() * 100 : 0;
  int p = static_cast<int>(std::floor((ramp + load) * 0.5f));
  return StringExtensions::Localize("Loading.Loading") + " " + std::to_string(p) + " % ";
}

bool SplashScreen::Save(const std::vector<std::uint8_t>& data, const std::string& outputPath) {
  FileResult written = Files::WriteAllBytes(outputPath, data);
  if (!written) Log::Error("Could not write " + outputPath + ": " + written.error);
  return written.ok;
}

// A file that fails is logged and skipped, and extractionDone is still set at the end, so a
// missing dataset cannot hold up start-up. The wait after each file spreads the copying over
// several frames.
Task SplashScreen::ExtractObbDatasets() {
  Log::Info("Start Extraction");
  for (const char* name : kTrackerDatasetFiles) {
    std::string relative = std::string(kTrackerDatasetFolder) + "/" + name;
    std::string source = Resources::PathOf(relative);
    Log::Info("File exists : " + source + " " + (Files::Exists(source) ? "True" : "False"));
    std::string folder = Files::Join(Application::persistentDataPath(), kTrackerDatasetFolder);
    std::string destination = Files::Join(folder, name);
    if (FileResult made = Files::CreateDirectories(folder); !made)
      Log::Error("Could not create " + folder + ": " + made.error);
    ByteFile bytes = Resources::LoadBytes(relative);
    if (!bytes) Log::Error("Could not read " + source + ": " + bytes.error);
    Log::Info(std::string("Saving ") + name);
    // A missing source writes nothing, so an older good copy is never replaced by an empty one.
    if (bytes) Save(bytes.bytes, destination);
    if (bytes && Files::Exists(destination))
      Log::Info("OBB Extractor - File successfully saved at: " + destination);
    else
      Log::Info("OBB Extractor - Failure - File does not exist at: " + destination);
    co_await EndOfFrame{};
  }
  // Set before waitDone is tested, just as LoadNextSceneAfter sets its own flag before testing
  // this one: whichever finishes last loads the scene.
  extractionDone = true;
  Log::Info("Extraction Done");
  if (waitDone) LoadCorrectScene();
}

void SplashScreen::CheckWelcomePopup() {
  Localization::Instance().SetLanguage(LanguageCodeFor(SystemInfo::systemLanguage()));
  if (PlayerPrefs::GetInt(profile_keys::kFirstLoad, 0) != 0) {
    LoadGarage();
    return;
  }
  StartTask(Fade());
  PopupInfo* welcome = EnsurePopupLayer().OpenPanel("WelcomePanel");
  // Without the panel there would be no button to lead on, so the garage is loaded at once.
  if (!welcome) {
    LoadGarage();
    return;
  }
  Ref<SplashScreen> self(this);
  if (welcome->ConfirmButton) {
    // Listeners already on the button are dropped, so that only the one added here decides where
    // to go.
    welcome->ConfirmButton->onClick.RemoveAllListeners();
    welcome->ConfirmButton->onClick.AddListener([self] {
      if (PopupController* layer = PopupController::Instance()) layer->ExitPopup();
      if (self) self->LoadInitialScan();
    });
  }
  if (welcome->CancelButton) {
    welcome->CancelButton->onClick.RemoveAllListeners();
    welcome->CancelButton->onClick.AddListener([self] {
      if (PopupController* layer = PopupController::Instance()) layer->ExitPopup();
      if (self) self->LoadGarage();
    });
  }
}

void SplashScreen::LoadGarage() {
  operation = Engine::Current().scenes().LoadSceneAsync(scene_names::kGarage);
  // Marks the first load as done, so the next start skips the welcome panel.
  PlayerPrefs::SetInt(profile_keys::kFirstLoad, 1);
}

void SplashScreen::LoadInitialScan() { StartTask(WaitForCameraAuthorization()); }

void SplashScreen::InitialiseTracker() {
  if (!ArTracker::backend())
    Log::Warning("No camera tracker on this build: the scan will say the camera is unavailable");
}

Task SplashScreen::WaitForCameraAuthorization() {
  if (CameraPermission::Status() == CameraAuthorization::Granted) {
    Analytics::CustomEvent("CameraAuthorized");
  } else {
    Analytics::CustomEvent("CameraNotAuthorized");
    // Raised before the request, because OnApplicationFocus ignores the answer while this is
    // false.
    waitingForCameraPermission = true;
    Ref<SplashScreen> self(this);
    // The answer itself is not used: OnApplicationFocus reads the permission status again, so the
    // callback and a return of focus take the same path.
    CameraPermission::Request([self](bool) {
      if (self) self->OnApplicationFocus(true);
    });
  }
  co_await NextFrame{};
  PlayerPrefs::SetInt(profile_keys::kFirstLoad, 1);
  InitialiseTracker();
  if (!EnsurePopupLayer().OpenPanel("CarScanPopup")) {
    // Without the scan's pop-up the scan itself is still the way on.
    operation = Engine::Current().scenes().LoadSceneAsync(scene_names::kCarScan);
  }
}

void SplashScreen::OnApplicationFocus(bool) {
  if (!waitingForCameraPermission) return;
  if (CameraPermission::Status() != CameraAuthorization::Granted) {
    LoadGarage();
    return;
  }
  InitialiseTracker();
  operation = Engine::Current().scenes().LoadSceneAsync(scene_names::kCarScan);
}

void SplashScreen::LoadCorrectScene() {
  // The flag is stored as text, and a missing one counts as "false", so a new player goes to the
  // scan.
  if (PlayerPrefs::GetString(profile_keys::kInitialScanDone, "false") == "false")
    StartTask(WaitForCameraAuthorization());
  else
    LoadGarage();
}

void SplashScreen::ContinueLoading() { StartTask(LoadNextSceneAfter(loadingDelay)); }

Task SplashScreen::LoadNextSceneAfter(float seconds) {
  co_await WaitForSeconds{seconds};
  waitDone = true;
  if (extractionDone) LoadCorrectScene();
}

Task SplashScreen::Fade() {
  if (!fader) co_return;
  while (fader->color.a < 1) {
    // Alpha rises by 2 per unit of time, so a fade from 0 takes half a unit; min keeps the last
    // step from passing 1.
    fader->color.a = std::min(1.0f, fader->color.a + 2 * Time::deltaTime());
    co_await NextFrame{};
  }
}

void SplashPrivacyPopup::OpenUrl(const std::string& locID) { Application::OpenURL(StringExtensions::Localize(locID)); }

void SplashPrivacyPopup::Confirm() {
  PlayerPrefs::SetString(profile_keys::kPrivacyOK, "true");
  Destroy(&gameObject());
}

// Stores nothing, so kPrivacyOK keeps whatever value it had.
void SplashPrivacyPopup::Cancel() {
  if (AudioManager* audio = AudioManager::instance()) audio->playBack();
  Destroy(&gameObject());
}

}  // namespace kestrova
