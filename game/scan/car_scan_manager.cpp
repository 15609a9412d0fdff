/*
 * Runs the scan screen from the camera permission to the return to the garage. Start opens the
 * screen or refuses it, and Update moves a gauge on a clock. ValidateCarFound restarts that clock
 * and stores the car's name in the game manager, which lets Update close the screen once the gauge
 * is full. A player whose car is not recognised can go through photo mode to a support mail.
 * Callbacks hold a Ref to this component and test it, because the scene may be gone when they run.
 */
#include "game/scan/car_scan_manager.h"

#include <algorithm>
#include <cmath>

#include "game/core/audio_manager.h"
#include "game/core/car_player_values.h"
#include "game/core/fader_manager.h"
#include "game/core/game_manager.h"
#include "game/core/player_data.h"
#include "game/core/profile_keys.h"
#include "game/debug/debug_options.h"
#include "game/garage/popup_controller.h"
#include "game/scan/car_scan_anim.h"
#include "game/scan/scan_source.h"
#include "platform/analytics.h"
#include "platform/ar.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/scheduling.h"
#include "platform/settings.h"

namespace kestrova {

namespace {
// Empty while no car has been recognised, and also without a game manager.
std::string GameManagerPendingCar() {
  GameManager* gm = GameManager::instance();
  return gm ? gm->carScanned : std::string();
}
}  // namespace

void CarScanManager::Start() {
  timeInScreen = 0;
  Ref<CarScanManager> self(this);
  auto refused = [self] {
    Analytics::CustomEvent("CameraNotAuthorized");
    if (self) self->CloseScanMode();
  };
  // A picture or video chosen as the scan source needs no camera, so no permission.
  if (!ScanSourceIsCamera(ArTracker::Instance().source()) ||
      CameraPermission::Status() == CameraAuthorization::Granted) {
    StartScreen();
  } else if (CameraPermission::Status() == CameraAuthorization::Denied) {
    // The answer is not waited for: the callback is empty and the screen closes at once.
    CameraPermission::Request({});
    refused();
  } else {
    // Not asked yet in this run (the desktop answers at the next frame, without a prompt).
    CameraPermission::Request([self, refused](bool granted) {
      if (!self) return;
      if (granted)
        self->StartScreen();
      else
        refused();
    });
  }
}

// Wires the scan popup and hides the garage cars; runs only once the source may be used.
void CarScanManager::StartScreen() {
  Analytics::CustomEvent("CameraAuthorized");
  if (PopupController* layer = PopupController::Instance()) {
    if (PopupInfo* popup = layer->GetPanel("CarScanPopup")) {
      Ref<CarScanManager> self(this);
      if (popup->ConfirmButton) {
        // Old listeners go first, since a popup that outlives this screen would otherwise run one
        // more action per click for each visit.
        popup->ConfirmButton->onClick.RemoveAllListeners();
        popup->ConfirmButton->onClick.AddListener([] {
          if (PopupController* l = PopupController::Instance()) l->ExitPopup();
        });
      }
      if (popup->CancelButton) {
        popup->CancelButton->onClick.RemoveAllListeners();
        popup->CancelButton->onClick.AddListener([self] {
          if (self) self->CloseScanMode();
        });
      }
    }
  }
  if (GameManager* gm = GameManager::instance())
    for (const Ref<GameObject>& anchor : gm->carAnchors)
      if (anchor && anchor->transform().childCount() > 0)
        anchor->transform().GetChild(0)->gameObject().SetActive(false);
}

void CarScanManager::Update() {
  timeInScreen += Time::deltaTime();
  if (scanningFeedback && scanningFeedback->activeSelf() && fullGaugeParent) {
    Transform& parent = fullGaugeParent->transform();
    int n = parent.childCount();
    // Segment i lights up when the elapsed share reaches i/n. With 10 segments and a fill time of
    // 5 s, 2.5 s gives 0.5 and lights the first five.
    for (int i = 1; i <= n; ++i)
      parent.GetChild(i - 1)->gameObject().SetActive(timeInScreen / gaugeFillTime >= static_cast<float>(i) / n);
  }
  if (percentageText) {
    // Clamped because the clock passes the fill time while no car is found. Flooring keeps 99.9 at
    // 99%, so 100% appears only when the gauge is full.
    float percent = std::clamp(timeInScreen / gaugeFillTime * 100, 0.0f, 100.0f);
    percentageText->text = std::to_string(static_cast<int>(std::floor(percent))) + "%";
  }
  // Only a recognised car ends the screen: before one, the clock runs on (the gauge's text
  // shows it) but the player keeps the time it takes to aim the camera.
  if (timeInScreen >= gaugeFillTime && !GameManagerPendingCar().empty()) CloseScanMode();
}

// Accepts a recognised car and starts the closing countdown. A second call restarts it and
// replaces the pending name.
void CarScanManager::ValidateCarFound(const std::string& carName, GameObject* carGo) {
  if (PlayerData* profile = PlayerData::instance()) {
    bool owned = std::any_of(profile->unlockedCars.begin(), profile->unlockedCars.end(),
                             [&](const CarPlayerValues& v) { return v.carID.find(carName) != std::string::npos; });
    // An owned car is only logged; the scan goes on as for a new one.
    if (owned) Log::Info(carName + " already scanned");
  }
  if (carGo) ShowModel(*carGo);
  if (preScanText) preScanText->SetActive(false);
  if (scanningFeedback) scanningFeedback->SetActive(true);
  for (const Ref<ui::Image>& image : colorsToChangeWhenScanned)
    if (image) image->color = scannedColor;
  // Restarts the gauge, so the screen stays for a full gaugeFillTime after recognition, however
  // long the player took to aim.
  timeInScreen = 0;
  if (GameManager* gm = GameManager::instance()) gm->carScanned = carName;
}

void CarScanManager::ShowModel(GameObject& car) {
  // Hides all models before showing one, so a second recognition does not leave two cars on
  // screen.
  for (const Ref<GameObject>& model : carModels)
    if (model) model->SetActive(false);
  if (carPreview) carPreview->SetEnabled(false);
  car.SetActive(true);
  if (CarScanAnim* anim = car.GetComponent<CarScanAnim>())
    anim->StartAnim(gaugeFillTime - 1);
  else
    Log::Warning("Scan car " + car.name + " has no dissolve animation");
}

void CarScanManager::CloseScanMode() {
  // Update calls this on each frame once the gauge is full, and the buttons can call it too. The
  // flag keeps the sound and the scene load from being repeated.
  if (closing) return;
  closing = true;
  if (AudioManager* audio = AudioManager::instance()) audio->playBack();
  // Set however the screen ends, so a cancelled or refused scan also counts as the initial one.
  PlayerPrefs::SetString(profile_keys::kInitialScanDone, "true");
  FaderManager* fader = FaderManager::instance();
  if (!fader) {
    Engine::Current().scenes().LoadScene(scene_names::kGarage, LoadSceneMode::Single);
    return;
  }
  // The fader's object outlives the scene change; the load's task runs there.
  fader->StartTask(fader->LoadSceneWithFade(std::string(scene_names::kGarage), 0.5f, "", LoadSceneMode::Single));
}

void CarScanManager::PressCantScan() {
  Analytics::CustomEvent("CantScanCar");
  PopupInfo* popup = EnsurePopupLayer().OpenPanel("CantScanPopup");
  if (!popup) return;
  Ref<CarScanManager> self(this);
  if (popup->ConfirmButton) {
    // Each press of the button comes through here, so the listeners are replaced rather than added
    // to.
    popup->ConfirmButton->onClick.RemoveAllListeners();
    popup->ConfirmButton->onClick.AddListener([self] {
      // The popup closes first, then photo mode takes over the screen.
      if (PopupController* layer = PopupController::Instance()) layer->ExitPopup();
      if (self) self->PhotoMode();
    });
  }
  if (popup->CancelButton) {
    popup->CancelButton->onClick.RemoveAllListeners();
    popup->CancelButton->onClick.AddListener([] {
      if (PopupController* layer = PopupController::Instance()) layer->ExitPopup();
    });
  }
}

void CarScanManager::SetCanvasVisible(bool visible) {
  // Switches the canvas component and not its object, so this component stays active and its
  // Update goes on.
  if (ui::Canvas* canvas = gameObject().GetComponent<ui::Canvas>()) canvas->SetEnabled(visible);
}

void CarScanManager::PhotoMode() {
  SetCanvasVisible(false);
  if (photoModeCanvas) photoModeCanvas->SetActive(true);
}

void CarScanManager::ClosePhotoMode() {
  SetCanvasVisible(true);
  if (photoModeCanvas) photoModeCanvas->SetActive(false);
}

void CarScanManager::TakePicture() {
  Ref<CarScanManager> self(this);
  if (FaderManager* fader = FaderManager::instance())
    fader->Flash([self] {
      if (self) self->SendScreenshotByMail();
    });
  else
    SendScreenshotByMail();
}

std::string CarScanManager::SupportMailBody() {
  return "Please precise the car model you can't scan: \nPlayer ID : " + SystemInfo::deviceUniqueIdentifier() +
         "\nDevice ID : " + SystemInfo::deviceModel() + "\nOS Version : " + SystemInfo::operatingSystem() +
         "\nSystem Language : " + ToString(SystemInfo::systemLanguage());
}

// Takes the picture and passes it on to the mail. PhotoMode has already hidden the main canvas,
// and each path here must show it again, or the player is left without an interface.
void CarScanManager::SendScreenshotByMail() {
  // Hidden before the capture so that the photo controls are not in the picture.
  if (photoModeCanvas) photoModeCanvas->SetActive(false);
  MailComposer* mail = NativeServices::Current().mailComposer;
  if (!mail || !mail->CanSendMail()) {
    Log::Info("No mail service: the support mail is not composed");
    SetCanvasVisible(true);
    return;
  }
  Renderer* renderer = Renderer::Current();
  if (!renderer) {
    Log::Warning("No screen to take a picture of: the support mail goes without one");
    ComposeMail("");
    SetCanvasVisible(true);
    return;
  }
  // The picture is of the camera's view alone: the interface comes back once it is taken.
  lastScreenshotPath = Application::persistentDataPath() + "/CantScanScreenshot.png";
  Ref<CarScanManager> self(this);
  // The result arrives through a callback, so the canvas must not come back before it. A failed
  // save still opens the mail, without an attachment.
  renderer->CaptureScreenshot(lastScreenshotPath, [self](bool saved) {
    if (!self) return;
    if (!saved) Log::Warning("The screenshot for the support mail was not saved");
    self->ComposeMail(saved ? self->lastScreenshotPath : "");
    self->SetCanvasVisible(true);
  });
}

void CarScanManager::ComposeMail(const std::string& attachment) {
  MailComposer* mail = NativeServices::Current().mailComposer;
  // Checked again because this method fetches the composer itself.
  if (!mail) return;
  MailMessage message;
  message.to = {Settings::GetString("supportMail")};
  message.subject = kSupportSubject;
  message.body = SupportMailBody();
  if (!attachment.empty()) message.attachmentPaths.push_back(attachment);
  Ref<CarScanManager> self(this);
  mail->Compose(message, [self](MailResult result) {
    if (self)
      self->FinishedSharing(result);
    else
      Analytics::CustomEvent("SupportRequestSent");
  });
}

void CarScanManager::FinishedSharing(MailResult result) {
  // The result is only logged; the event does not depend on it.
  Log::Info(std::string("Finished sending screenshot with result ") + ToString(result));
  Analytics::CustomEvent("SupportRequestSent");
}

void CarScanManager::SetDebugScanStateText(const std::string& newState) {
  // A developer's line: only in developer mode.
  if (debugScanStateText && DebugOptions::IsDeveloperMode()) debugScanStateText->text = newState;
}

}  // namespace kestrova
