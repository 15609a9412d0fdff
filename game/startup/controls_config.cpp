/*
 * Applies the player's settings from the options panel: controls, driving aids, volumes, language
 * and accessibility. A change is generally written to the player profile, or to PlayerPrefs while
 * there is no profile, and then handed to the live system it affects, such as the running car, the
 * audio or the canvas scale. Button and flag highlights are not set by the clicks that change
 * them; Update derives them again from the current control mode and language. FlagManager is the
 * per-flag part, which switches to its own country code when its button is clicked.
 */
#include "game/startup/controls_config.h"

#include <algorithm>
#include <cmath>

#include "game/core/audio_manager.h"
#include "game/core/interface_palette.h"
#include "game/core/math_utils.h"
#include "game/core/player_data.h"
#include "game/core/profile_keys.h"
#include "game/core/string_extensions.h"
#include "game/driving/desktop_driving.h"
#include "game/driving/player_car_controller.h"
#include "game/garage/ui_kit.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {
// Null when no vehicle is active or the active one has no PlayerCarController, so callers must
// test it; their value is stored either way.
PlayerCarController* RunningPlayerCar() {
  CarController* car = VehicleSettings::Get().activePlayerVehicle.get();
  return car ? car->gameObject().GetComponent<PlayerCarController>() : nullptr;
}

// Picks between profile and PlayerPrefs by the same test as StoreFloat, so a value is looked for
// where it was written.
float StoredFloat(const std::string& key, float fallback) {
  PlayerData* profile = PlayerData::instance();
  return profile ? profile->GetFloat(key, fallback) : PlayerPrefs::GetFloat(key, fallback);
}

void StoreFloat(const std::string& key, float value) {
  if (PlayerData* profile = PlayerData::instance())
    profile->SetFloat(key, value);
  else
    PlayerPrefs::SetFloat(key, value);
}

// Shows exactly one of the two objects, and touches neither unless both are assigned. A level of
// exactly 0.1 still counts as off.
void ShowPair(const Ref<GameObject>& on, const Ref<GameObject>& off, float level) {
  if (!on || !off) return;
  on->SetActive(level > 0.1f);
  off->SetActive(!(level > 0.1f));
}

// The kind the car drives with: the stored one, else the one the device used last gives.
int CurrentControlMode() {
  PlayerData* profile = PlayerData::instance();
  const int stored = profile ? profile->GetInt(profile_keys::kControlMode, 0)
                             : static_cast<int>(VehicleSettings::Get().mobileController);
  return static_cast<int>(EffectiveControlMode(stored));
}
}  // namespace

void FlagManager::Awake() {
  if (!button) button = gameObject().GetComponentInChildren<ui::Button>(true);
  Ref<FlagManager> self(this);
  // The listener holds a Ref and tests it before use, so a click that arrives after this component
  // is gone does nothing.
  if (button)
    button->onClick.AddListener([self] {
      if (self) self->SelectLanguage();
    });
}

void FlagManager::SelectLanguage() {
  Localization::Instance().SetLanguage(countryCode);
  if (PlayerData* profile = PlayerData::instance())
    profile->SetString(profile_keys::kLanguageCode, countryCode);
  else
    PlayerPrefs::SetString(profile_keys::kLanguageCode, countryCode);
}

void ControlsConfig::Awake() {
  // Fills in only the pictures that were left unassigned, so one set beforehand is kept.
  auto picture = [](const Ref<ui::Button>& b, Ref<ui::Image>& image) {
    if (b && !image) image = b->gameObject().GetComponent<ui::Image>();
  };
  picture(touchScreenButton, touchScreenImage);
  picture(accelerometerButton, accelerometerImage);
  picture(steeringButton, steeringImage);
  picture(keyboardButton, keyboardImage);
  picture(gamepadButton, gamepadImage);
}

void ControlsConfig::Start() {
  // Set without notifying, so that showing the current values does not run the change handlers and
  // store them again.
  if (brakeAssistSlider) brakeAssistSlider->SetValueWithoutNotify(StoredFloat(profile_keys::kBrakeAssist, 0.8f));
  if (interfaceScaleSlider) interfaceScaleSlider->SetValueWithoutNotify(ui::Canvas::interfaceScale());
  if (colourBlindToggle) colourBlindToggle->SetIsOnWithoutNotify(InterfacePalette::colourBlindSafe());
}

void ControlsConfig::OnEnable() {
  AudioManager* audio = AudioManager::instance();
  // The master level comes from the listener, so this pair is refreshed even without an audio
  // manager.
  ShowPair(SoundOn, SoundOff, AudioListener::volume());
  if (audio) {
    ShowPair(SfxOn, SfxOff, audio->SfxVolume());
    ShowPair(MusicOn, MusicOff, audio->MusicVolume());
  }
}

void ControlsConfig::Update() {
  // Read again on every update, so a mode changed elsewhere, or by switching device, shows without
  // a notification.
  int mode = CurrentControlMode();
  struct Choice {
    const Ref<ui::Button>& button;
    const Ref<ui::Image>& image;
    int mode;
  } choices[] = {{touchScreenButton, touchScreenImage, 1},
                 {accelerometerButton, accelerometerImage, 2},
                 {steeringButton, steeringImage, 3},
                 {keyboardButton, keyboardImage, 4},
                 {gamepadButton, gamepadImage, 5}};
  for (const Choice& c : choices) {
    // The mode in use cannot be clicked again.
    if (c.button) c.button->interactable = c.mode != mode;
    // The kind in use is lit; the others keep their picture, which is what takes the clicks.
    if (c.image) c.image->color = c.mode == mode ? garage_ui::kAccent : Color::white();
  }
  const std::string& language = Localization::Instance().currentLanguage();
  for (const Ref<FlagManager>& flag : flags)
    if (flag && flag->highlight) flag->highlight->SetActive(flag->countryCode == language);
}

void ControlsConfig::SetControlMode(int controlIndex) {
  if (PlayerData* profile = PlayerData::instance()) profile->SetControlMode(controlIndex);
}

void ControlsConfig::SetBrakeAssist(float f) {
  StoreFloat(profile_keys::kBrakeAssist, f);
  if (PlayerCarController* car = RunningPlayerCar()) car->assistBrakeStrength = f;
}

void ControlsConfig::SetBrakeAssist() {
  if (!brakeAssistSlider) return;
  // Rounds up to the next fifth: 0.5 gives 2.5, then 3, then 0.6. The snapped value goes back to
  // the slider without notifying, which keeps this handler from triggering itself.
  float value = std::ceil(brakeAssistSlider->value() * 5) / 5;
  brakeAssistSlider->SetValueWithoutNotify(value);
  SetBrakeAssist(value);
}

void ControlsConfig::LowerBrakeAssist() {
  // Steps from the stored value, not from the slider, and stops at the ends: 0.1 becomes 0, not
  // -0.1.
  SetBrakeAssist(std::clamp(StoredFloat(profile_keys::kBrakeAssist, 0) - 0.2f, 0.0f, 1.0f));
}

void ControlsConfig::UpBrakeAssist() {
  SetBrakeAssist(std::clamp(StoredFloat(profile_keys::kBrakeAssist, 0) + 0.2f, 0.0f, 1.0f));
}

void ControlsConfig::SetSteerAssist(float f) {
  StoreFloat(profile_keys::kSteerAssist, f);
  if (PlayerCarController* car = RunningPlayerCar()) car->assistSteerStrength = f;
}

void ControlsConfig::SetSensitivity() {
  if (!sensitivitySlider) return;
  // Rounds up to the next quarter: 0.8 gives 3.2, then 4, then 1.0.
  float value = std::ceil(sensitivitySlider->value() * 4) * 0.25f;
  sensitivitySlider->SetValueWithoutNotify(value);
  SetSensitivity(value);
}

void ControlsConfig::SetSensitivity(float f) {
  Log::Info("setting sensitivity : " + FloatText(f));
  // Kept in the vehicle settings, which is also where the lower and raise steps read it from.
  VehicleSettings::Get().touchSensitivity = f;
}

void ControlsConfig::LowerSensitivity() {
  // At 0.75 a further step down changes nothing; 2.0 is the matching upper stop.
  SetSensitivity(std::clamp(VehicleSettings::Get().touchSensitivity - 0.25f, 0.75f, 2.0f));
}

void ControlsConfig::UpSensitivity() {
  SetSensitivity(std::clamp(VehicleSettings::Get().touchSensitivity + 0.25f, 0.75f, 2.0f));
}

void ControlsConfig::SetSoundVolume(float f) {
  StoreFloat(profile_keys::kSoundVolume, f);
  AudioListener::SetVolume(f);
  Log::Info("sound volume set to " + FloatText(AudioListener::volume()));
}

void ControlsConfig::SetMusicVolume(float f) {
  // Stored first, so the choice is kept even when no audio manager exists to apply it.
  StoreFloat(profile_keys::kMusicVolume, f);
  if (AudioManager* audio = AudioManager::instance()) audio->SetMusicVolume(f);
}

void ControlsConfig::SetSfxVolume(float f) {
  StoreFloat(profile_keys::kSfxVolume, f);
  if (AudioManager* audio = AudioManager::instance()) audio->SetSfxVolume(f);
}

void ControlsConfig::ChangeLanguage(const std::string& languageCode) {
  Localization::Instance().SetLanguage(languageCode);
  if (PlayerData* profile = PlayerData::instance())
    profile->SetString(profile_keys::kLanguageCode, languageCode);
  else
    PlayerPrefs::SetString(profile_keys::kLanguageCode, languageCode);
}

// Selects by position in the list, not by language code; an index outside the list, such as -1,
// turns every highlight off.
void ControlsConfig::EnableFlagHighlight(int toEnable) {
  for (int i = 0; i < static_cast<int>(flags.size()); ++i)
    if (flags[i] && flags[i]->highlight) flags[i]->highlight->SetActive(i == toEnable);
}

void ControlsConfig::OpenPrivacyPolicy() { OpenURL("Leaderboard.PrivacyPolicyLink"); }

void ControlsConfig::OpenTermsAndConditions() { OpenURL("GarageUI.Settings.TermsConditionsLink"); }

// Takes a localization key, not an address: the localized text is what gets opened, so it can
// differ by language.
void ControlsConfig::OpenURL(const std::string& locID) { Application::OpenURL(StringExtensions::Localize(locID)); }

void ControlsConfig::SetInterfaceScale(float scale) {
  // Must come before the clamp, because std::clamp passes NaN through and it would then be stored.
  if (!std::isfinite(scale)) return;
  scale = std::clamp(scale, kMinInterfaceScale, kMaxInterfaceScale);
  StoreFloat(profile_keys::kInterfaceScale, scale);
  ui::Canvas::SetInterfaceScale(scale);
}

void ControlsConfig::SetColourBlindPalette(bool on) {
  if (PlayerData* profile = PlayerData::instance())
    profile->SetInt(profile_keys::kColourBlindPalette, on ? 1 : 0);
  else
    PlayerPrefs::SetInt(profile_keys::kColourBlindPalette, on ? 1 : 0);
  InterfacePalette::UseColourBlindSafe(on);
}

// Applies the stored choices without writing them back. The scale is checked again because the
// stored number may be out of range or not finite; the latter falls back to 1.
void ControlsConfig::ApplyStoredAccessibility() {
  float scale = StoredFloat(profile_keys::kInterfaceScale, 1);
  ui::Canvas::SetInterfaceScale(std::isfinite(scale) ? std::clamp(scale, kMinInterfaceScale, kMaxInterfaceScale) : 1);
  PlayerData* profile = PlayerData::instance();
  int palette = profile ? profile->GetInt(profile_keys::kColourBlindPalette, 0)
                        : PlayerPrefs::GetInt(profile_keys::kColourBlindPalette, 0);
  // Any stored number other than 1 means the standard palette.
  InterfacePalette::UseColourBlindSafe(palette == 1);
}

}  // namespace kestrova
