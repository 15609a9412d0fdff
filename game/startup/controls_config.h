#pragma once
// The settings panel: control mode, brake and steering assists, touch sensitivity, the three
// volumes, the language flags, the privacy and terms pages, and two accessibility settings
// (interface scale and a colour-blind-safe palette). Every choice takes effect at once and,
// but the sensitivity, is kept in the profile. Usable from the garage and a paused race.

#include <string>
#include <vector>

#include "platform/objects.h"
#include "platform/ui.h"

namespace kestrova {

class FlagManager : public Component {
 public:
  Ref<GameObject> highlight;
  std::string countryCode;  // the language code it selects: "fr", "nl", "en"
  Ref<ui::Button> button;

  void Awake() override;
  void SelectLanguage();
};

class ControlsConfig : public Component {
 public:
  static constexpr float kMinInterfaceScale = 0.8f, kMaxInterfaceScale = 1.5f;

  Ref<ui::Button> touchScreenButton, accelerometerButton, steeringButton, keyboardButton, gamepadButton;
  Ref<ui::Image> touchScreenImage, accelerometerImage, steeringImage, keyboardImage, gamepadImage;
  Ref<GameObject> SoundOn, SoundOff, SfxOn, SfxOff, MusicOn, MusicOff;
  Ref<ui::Slider> brakeAssistSlider, sensitivitySlider;
  std::vector<Ref<FlagManager>> flags;
  Ref<ui::Slider> interfaceScaleSlider;  // optional
  Ref<ui::Toggle> colourBlindToggle;     // optional

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void Update() override;

  void SetControlMode(int controlIndex);
  void SetBrakeAssist(float f);
  void SetBrakeAssist();
  void LowerBrakeAssist();
  void UpBrakeAssist();
  void SetSteerAssist(float f);
  void SetSensitivity();
  void SetSensitivity(float f);
  void LowerSensitivity();
  void UpSensitivity();
  void SetSoundVolume(float f);
  void SetMusicVolume(float f);
  void SetSfxVolume(float f);
  void ChangeLanguage(const std::string& languageCode);
  void EnableFlagHighlight(int toEnable);
  void OpenPrivacyPolicy();
  void OpenTermsAndConditions();
  void OpenURL(const std::string& locID);

  // Accessibility: stored in the profile and applied to every canvas and race screen at once.
  void SetInterfaceScale(float scale);
  void SetColourBlindPalette(bool on);
  // Applies the stored accessibility choices (at start-up, before any screen is drawn).
  static void ApplyStoredAccessibility();
};

}  // namespace kestrova
