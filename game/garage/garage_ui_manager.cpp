/*
 * Drives the garage's main screen by polling: Update copies the state of the game manager and the
 * profile into panels, texts and gauges, so other code only has to change that state. One-shot
 * unlock flags in the profile become a pop-up and are cleared here. Button handlers pass car
 * changes on to the carousel or the selected car. Sharing a photo is a chain of callbacks from
 * ScreenshotAndShare through EndScreenshot to FinishedSharing, guarded by one flag. Start loads
 * the player's name and sets the fallback that SavePlayerName restores when an edit is refused.
 */
#include "game/garage/garage_ui_manager.h"

#include <filesystem>

#include "game/core/audio_manager.h"
#include "game/core/car_custo.h"
#include "game/core/fader_manager.h"
#include "game/core/game_manager.h"
#include "game/core/player_data.h"
#include "game/core/profile_keys.h"
#include "game/core/string_extensions.h"
#include "game/garage/garage_carousel.h"
#include "game/garage/popup_controller.h"
#include "game/garage/sliding_panel.h"
#include "platform/device.h"
#include "platform/gestures.h"
#include "platform/input.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/rendering.h"
#include "platform/scheduling.h"
#include "platform/settings.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace kestrova {

namespace {
constexpr int kShownPaints = 15;  // paints the colours gauge counts up to

void SetWidth(const Ref<ui::Image>& gauge, float width) {
  if (gauge) gauge->rectTransform().SetSizeWithCurrentAnchors(ui::Axis::Horizontal, width);
}
// Acts only on a change, because Update calls it on every frame for objects that are mostly in the
// wanted state already. Null references are ignored, so a panel may be left unset.
void Show(const Ref<GameObject>& object, bool shown) {
  if (object && object->activeSelf() != shown) object->SetActive(shown);
}
// Bytes of multi-byte UTF-8 characters are 0x80 or above, so testing byte by byte does not mistake
// part of an accented letter for a control character.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }
}  // namespace

// The limit counts characters, not bytes: 16 pass and 17 are refused. An empty name is accepted.
std::string GarageUIManager::CheckPlayerName(const std::string& name) {
  if (ui::Utf8Length(name) > kPlayerNameLimit)
    return "A name has at most " + std::to_string(kPlayerNameLimit) + " characters";
  for (unsigned char c : name)
    if (IsControl(c)) return "A name cannot hold line breaks, tabs or other control characters";
  return "";
}

void GarageUIManager::Awake() { RegisterSingleton(this); }

void GarageUIManager::Start() {
  const NativeServices& services = NativeServices::Current();
  const bool signedIn = services.gameServices && services.gameServices->IsSignedIn();
  defaultName_ =
      signedIn ? services.gameServices->GetLocalPlayer().alias : "Player" + std::to_string(Random::Range(100, 1000));
  std::string name = defaultName_;
  if (PlayerData* profile = PlayerData::instance()) name = profile->GetString(profile_keys::kPlayerName, defaultName_);
  if (!CheckPlayerName(name).empty()) {
    Log::Warning("The stored player name is not acceptable; using " + defaultName_);
    name = defaultName_;
  }
  // Set before SavePlayerName runs, since that method puts this value back into the field when it
  // refuses a name.
  lastGoodName_ = name;
  if (playerNameField) {
    playerNameField->characterLimit = 0;  // over-long names are refused with a message, not cut
    playerNameField->SetTextWithoutNotify(name);
    // Signed in or not, the player sees the name and may change it: the alias is only the
    // default, the chosen name is the profile's.
    playerNameField->interactable = true;
    // The listener holds a Ref and tests it, so an edit event that arrives after this screen is
    // gone does nothing.
    Ref<GarageUIManager> self(this);
    playerNameField->onEndEdit.AddListener([self](const std::string&) {
      if (self) self->SavePlayerName();
    });
  }
  Show(nameChangeButton, true);
  // Writes the name back at once, so a default picked above is kept in the profile for the next
  // visit. Without a name field or a profile nothing is stored.
  SavePlayerName();
  // Back from a race the car is still chosen: its panels show as when it was chosen.
  if (GameManager* gm = GameManager::instance(); gm && gm->SelectedCar()) ShowCarPanels(true);
}

void GarageUIManager::SavePlayerName() {
  if (!playerNameField) return;
  const std::string name = playerNameField->text();
  const std::string problem = CheckPlayerName(name);
  if (nameMessage) nameMessage->text = problem;
  if (!problem.empty()) {
    Log::Warning("Player name refused: " + problem);
    playerNameField->SetTextWithoutNotify(lastGoodName_);
    return;
  }
  lastGoodName_ = name;
  if (PlayerData* profile = PlayerData::instance()) profile->SetString(profile_keys::kPlayerName, name);
}

void GarageUIManager::Update() {
  GameManager* gm = GameManager::instance();
  // UpdateCounters and IdleSpin dereference the game manager unchecked and rely on this return.
  if (!gm) return;
  Show(carUI, !gm->ownedCars.empty());
  Show(noCarUI, gm->ownedCars.empty());
  CarCusto* selected = gm->SelectedCar();
  Show(carBar, selected && selected->playable);
  UpdateCounters();
  if (selected && selected->carDefRef) {
    if (carInfoNameText) carInfoNameText->text = selected->carDefRef->carNameText;
    if (carInfoPanelText) carInfoPanelText->text = selected->carDefRef->carInfoText;
  }
  HandleUnlockFlags();
  IdleSpin();
  // Remembered as the point where EndScreenshot anchors the share sheet.
  if (Input::touchCount() > 0) lastTouch_ = Input::GetTouch(0).position;
  if (Input::GetMouseButtonDown(0)) lastTouch_ = static_cast<Vector2>(Input::mousePosition());
}

void GarageUIManager::UpdateCounters() {
  GameManager& gm = *GameManager::instance();
  PlayerData* profile = PlayerData::instance();
  if (!profile) return;
  const int cars = static_cast<int>(profile->unlockedCars.size());
  const int authored = static_cast<int>(gm.validCarDef.size());
  if (pointsTotal) pointsTotal->text = std::to_string(profile->totalPoints);
  if (carOwned) carOwned->text = StringExtensions::Localize("GarageUI.Garage") + ": " + std::to_string(cars);
  if (totalAnchors) totalAnchors->text = "/7";
  // The width is the percentage of the valid cars: 3 of 12 gives 25. The test avoids a division by
  // zero when there are none.
  SetWidth(carOwnedGauge, authored > 0 ? cars * 100.0f / static_cast<float>(authored) : 0);
  const int paints = static_cast<int>(profile->unlockedColors.size());
  if (colorsUnlocked) colorsUnlocked->text = std::to_string(paints);
  if (totalColors) totalColors->text = "/" + std::to_string(kShownPaints);
  SetWidth(colorsProgressGauge, paints * 100.0f / kShownPaints);
  const int done = profile->completedChallenges, total = profile->totalChallenges;
  if (challengesUnlocked) challengesUnlocked->text = std::to_string(done);
  if (totalChallenges) totalChallenges->text = "/" + std::to_string(total);
  // Integer division drops the fraction, so 1 of 3 gives 33, unlike the two gauges above.
  SetWidth(challengesProgressGauge, total > 0 ? static_cast<float>(done * 100 / total) : 0);
}

void GarageUIManager::HandleUnlockFlags() {
  PlayerData* profile = PlayerData::instance();
  if (!profile) return;
  std::string message;
  if (profile->colorJustUnlocked) {
    // Clearing the flag makes this a one-time event; left set, it would toggle the colours panel
    // again on the next frame.
    profile->colorJustUnlocked = false;
    if (colorsPanel)
      if (auto* slide = colorsPanel->GetComponentInChildren<SlidingPanel>(true)) slide->TogglePanel();
    // Exactly 100 points selects the first-time text; another total, such as 250, is put into the
    // general message.
    message = profile->totalPoints == 100 ? StringExtensions::Localize("GarageUI.NewColorUnlockedFirstTime")
                                          : FormatText(StringExtensions::Localize("GarageUI.NewColorUnlocked"),
                                                       std::to_string(profile->totalPoints));
  }
  // Handled second, so when both flags are set this message is the one displayed, while the
  // colours panel has still been toggled.
  if (profile->velisaJustUnlocked) {
    profile->velisaJustUnlocked = false;
    message = FormatText(StringExtensions::Localize("GarageUI.VelisaUnlocked"), std::to_string(profile->totalPoints));
  }
  if (message.empty()) return;
  Show(colorsUnlockedPopup, true);
  if (colorsUnlockedText) colorsUnlockedText->text = message;
}

void GarageUIManager::IdleSpin() {
  GameManager& gm = *GameManager::instance();
  // A press, a touch or the lack of a selected car restarts the idle count.
  if (Input::GetMouseButtonDown(0) || Input::touchCount() > 0 || gm.carSelectedIndex == -1) {
    idleTime = 0;
    return;
  }
  idleTime += Time::deltaTime();
  OrbitController* orbit = GarageCarousel::CameraOrbit();
  // The count goes on while a pop-up or a camera flight holds the spin back, so turning starts
  // again as soon as the obstacle is gone.
  if (idleTime <= 1 || !orbit || !orbit->enabled() || Shown(infoPopup)) return;
  GameObject& orbiter = orbit->orbiter ? *orbit->orbiter : orbit->gameObject();
  // Speed is added on each frame that gets here, after more than one idle second. A tween running
  // on the orbiter has priority, so the two do not move it together.
  if (!Tweens::IsTweening(&orbiter)) orbit->horizontalPanSpeed += 0.2f;
}

void GarageUIManager::ShowCarPanels(bool shown) {
  Show(carInfoPanel, shown);
  Show(colorsPanel, shown);
}

// Each panel flips from its own state, so this keeps them in step only if they were alike before;
// ShowCarPanels sets both to the same state.
void GarageUIManager::ToggleCarInfoPanel() {
  Show(carInfoPanel, !Shown(carInfoPanel));
  Show(colorsPanel, !Shown(colorsPanel));
}

// A tap on the car already selected, compared by definition ID, does nothing. The check for open
// pages applies only while a car with a definition is selected. Needs a game manager.
void GarageUIManager::TapOnCar(CarCusto& car) {
  GameManager& gm = *GameManager::instance();
  CarCusto* selected = gm.SelectedCar();
  if (selected && selected->carDefRef) {
    if (car.carDefRef && car.carDefRef->ID == selected->carDefRef->ID) return;
    if (Shown(infoPopup) || Shown(helpCanvas) || Shown(settingsCanvas)) return;
  }
  if (GarageCarousel* carousel = GarageCarousel::instance()) carousel->SelectCar(car);
  ShowCarPanels(true);
}

void GarageUIManager::PlayCarSound() {
  if (AudioManager* audio = AudioManager::instance()) audio->playCarStart();
}

void GarageUIManager::SwitchColor(int colorIndex) {
  GameManager& gm = *GameManager::instance();
  if (CarCusto* car = gm.SelectedCar()) car->SwitchColor(colorIndex);
}

void GarageUIManager::NextCar() {
  if (GarageCarousel* carousel = GarageCarousel::instance()) carousel->SwitchToNextCar();
}
void GarageUIManager::PreviousCar() {
  if (GarageCarousel* carousel = GarageCarousel::instance()) carousel->SwitchToPreviousCar();
}

namespace {
// Which way the camera looks along the selected car: positive when it looks the way the car faces.
float CameraAlongCar() {
  Camera* camera = Camera::main();
  CarCusto* car = GameManager::instance()->SelectedCar();
  if (!camera || !car) return 0;
  return Vector3::Dot(camera->transform().forward(), car->transform().forward());
}
}  // namespace

// Left and right are meant as the camera sees them. Looking at the car's front, the dot product is
// close to -1 and left means the next car; from behind it is close to 1 and left means the
// previous one. GoToRightCar mirrors this.
void GarageUIManager::GoToLeftCar() {
  if (CameraAlongCar() < 0)
    NextCar();
  else
    PreviousCar();
}

void GarageUIManager::GoToRightCar() {
  if (CameraAlongCar() > 0)
    NextCar();
  else
    PreviousCar();
}

void GarageUIManager::OpenInfoPopup(const std::string& textKey) {
  Show(infoPopup, true);
  if (infoPopupText) infoPopupText->SetKey(textKey + ".Text");
  if (infoPopupTitle) infoPopupTitle->SetKey(textKey + ".Title");
}

// Shows a pop-up once per player preferences; a stored value other than "false" counts as shown.
// For the ID "Scan" the flag is "ScanShown" and the texts are "GarageUI.ScanPopup.Text" and
// "GarageUI.ScanPopup.Title".
void GarageUIManager::CheckOpenInfoPopup(const std::string& popupID) {
  const std::string stored = PlayerPrefs::GetString(popupID + "Shown", "false");
  Log::Info("Popup " + popupID + " shown ? " + stored);
  if (stored != "false") return;
  OpenInfoPopup("GarageUI." + popupID + "Popup");
  PlayerPrefs::SetString(popupID + "Shown", "true");
  Log::Info("Popup " + popupID + " shown");
}

void GarageUIManager::LaunchScan() {
  // The layer is built on first use, so this works before any pop-up has been opened.
  if (PopupController* layer = &EnsurePopupLayer()) layer->OpenPanel("CarScanPopup");
}

void GarageUIManager::LaunchScanForReal() {
  if (GameManager* gm = GameManager::instance()) gm->StartCarScan();
}

void GarageUIManager::PhotoMode() {
  Show(screenCanvas, false);
  Show(photoModeCanvas, true);
}

void GarageUIManager::ScreenshotAndShare() {
  // The flag stays set through flash, capture and share sheet, so a second press in the meantime
  // is ignored until FinishedSharing clears it.
  if (sharing_) return;
  sharing_ = true;
  Ref<GarageUIManager> self(this);
  auto end = [self] {
    if (self) self->EndScreenshot();
  };
  if (FaderManager* fader = FaderManager::instance())
    fader->Flash(end);
  else
    end();
}

void GarageUIManager::EndScreenshot() {
  Renderer* renderer = Renderer::Current();
  ShareSheet* sheet = NativeServices::Current().shareSheet;
  if (!renderer || !sheet) {
    Log::Error(!sheet ? "No share sheet on this device" : "No renderer to take the screenshot");
    FinishedSharing(ShareResult::Failed);
    return;
  }
  std::filesystem::path folder = std::filesystem::path(Application::persistentDataPath()) / "Screenshots";
  std::error_code error;
  // This overload reports failure through the error code instead of throwing, so a folder that
  // cannot be made does not raise an exception here.
  std::filesystem::create_directories(folder, error);
  const std::string path = (folder / "garage.png").string();
  ShareContent content;
  content.text = StringExtensions::Localize("Sharesheet.DefaultText");
  content.url = Settings::GetString("storeUrl");
  content.imagePath = path;
  content.anchorX = lastTouch_.x;
  content.anchorY = lastTouch_.y;
  Ref<GarageUIManager> self(this);
  // The content is captured by value because this function may return before the capture is done.
  // While the screen exists, both a failed capture and the share result end in FinishedSharing.
  renderer->CaptureScreenshot(path, [self, sheet, content](bool saved) {
    if (!self) return;
    if (!saved) {
      self->FinishedSharing(ShareResult::Failed);
      return;
    }
    sheet->Share(content, [self](ShareResult result) {
      if (self) self->FinishedSharing(result);
    });
  });
}

// Also called by GarageKeys when photo mode is closed from the keyboard or pad, so it has to work
// with no share in progress.
void GarageUIManager::FinishedSharing(ShareResult result) {
  sharing_ = false;
  Log::Info(std::string("Finished sharing screenshot with result ") + ToString(result));
  gameObject().SetActive(true);
  Show(screenCanvas, true);
}

void GarageUIManager::OpenWebPage() { Application::OpenURL(Settings::GetString("sponsorUrl")); }

void GarageUIManager::ResetCameraTarget() {
  if (GarageCarousel* carousel = GarageCarousel::instance()) carousel->SetCameraTarget(0.0f);
}

void GarageUIManager::UISoundOK() {
  if (AudioManager* audio = AudioManager::instance()) audio->playValid();
}
void GarageUIManager::UISoundSlide() {
  if (AudioManager* audio = AudioManager::instance()) audio->playSlide();
}
void GarageUIManager::UISoundCancel() {
  if (AudioManager* audio = AudioManager::instance()) audio->playBack();
}

}  // namespace kestrova
