/*
 * Exercises the settings panel from the player's input to the places it must reach: its own
 * widgets, the stored profile and the process-wide vehicle, canvas, palette and language settings.
 * The fixture builds the panel on an inactive object, wires up the widgets and leaves activation
 * to Show, which a test calls once its preconditions are set. Tests then call the panel's handlers
 * directly and read the results back. Because some of those settings outlive a test, they are
 * restored afterwards.
 */
#include "game/startup/controls_config.h"

#include <gtest/gtest.h>

#include "game/core/audio_manager.h"
#include "game/core/interface_palette.h"
#include "game/core/profile_keys.h"
#include "game/garage/ui_kit.h"
#include "platform/audio.h"
#include "platform/localization.h"
#include "platform/vehicle.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova {
namespace {

class SettingsPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    // The game comes first, as the objects created below need its world.
    game_.emplace();
    panelObject_ = GameObject::Create("Settings");
    // Kept inactive while the fields are filled in, so that the panel does not start up with null
    // widgets.
    panelObject_->SetActive(false);
    panel_ = panelObject_->AddComponent<ControlsConfig>();
    auto slider = [](const char* name) {
      auto* s = GameObject::Create(name)->AddComponent<ui::Slider>();
      return s;
    };
    panel_->brakeAssistSlider = slider("Brake");
    panel_->sensitivitySlider = slider("Sensitivity");
    panel_->sensitivitySlider->maxValue = 2;
    for (auto* b : {&panel_->touchScreenButton, &panel_->accelerometerButton, &panel_->steeringButton}) {
      GameObject* o = GameObject::Create("Mode");
      o->AddComponent<ui::Image>();
      *b = o->AddComponent<ui::Button>();
    }
    for (auto* o : {&panel_->SfxOn, &panel_->SfxOff}) *o = GameObject::Create("Indicator");
  }
  void TearDown() override {
    ui::Canvas::SetInterfaceScale(1);
    InterfacePalette::UseColourBlindSafe(false);
    VehicleSettings::Get().touchSensitivity = 1;
  }
  void Show() {
    panelObject_->SetActive(true);
    game_->world().Step();
  }
  std::optional<testing::CoreGame> game_;
  GameObject* panelObject_ = nullptr;
  ControlsConfig* panel_ = nullptr;
};

TEST_F(SettingsPanel, SlidersSnapUpToTheirSteps) {
  Show();
  EXPECT_FLOAT_EQ(panel_->brakeAssistSlider->value(), 0.8f);  // nothing stored yet
  // Moves the handle without calling listeners, so the snapping seen below comes from the explicit
  // handler call alone.
  panel_->brakeAssistSlider->SetValueWithoutNotify(0.61f);
  panel_->SetBrakeAssist();
  EXPECT_FLOAT_EQ(panel_->brakeAssistSlider->value(), 0.8f);
  EXPECT_FLOAT_EQ(game_->profile().GetFloat(profile_keys::kBrakeAssist, -1), 0.8f);
  panel_->sensitivitySlider->SetValueWithoutNotify(0.61f);
  panel_->SetSensitivity();
  EXPECT_FLOAT_EQ(panel_->sensitivitySlider->value(), 0.75f);
  EXPECT_FLOAT_EQ(VehicleSettings::Get().touchSensitivity, 0.75f);
  panel_->brakeAssistSlider->SetValueWithoutNotify(0.4f);
  panel_->SetBrakeAssist();
  EXPECT_FLOAT_EQ(panel_->brakeAssistSlider->value(), 0.4f);  // a step stays where it is
}

TEST_F(SettingsPanel, ButtonsStepWithinTheirRanges) {
  Show();
  panel_->UpBrakeAssist();  // from an absent value, read as 0
  EXPECT_FLOAT_EQ(game_->profile().GetFloat(profile_keys::kBrakeAssist, -1), 0.2f);
  // Eight more steps of 0.2 would reach 1.8, so the result of 1.0 shows the upper limit at work.
  for (int i = 0; i < 8; ++i) panel_->UpBrakeAssist();
  EXPECT_FLOAT_EQ(game_->profile().GetFloat(profile_keys::kBrakeAssist, -1), 1.0f);
  for (int i = 0; i < 8; ++i) panel_->LowerSensitivity();
  EXPECT_FLOAT_EQ(VehicleSettings::Get().touchSensitivity, 0.75f);
  for (int i = 0; i < 8; ++i) panel_->UpSensitivity();
  EXPECT_FLOAT_EQ(VehicleSettings::Get().touchSensitivity, 2.0f);
  EXPECT_TRUE(game_->world().log().Contains("setting sensitivity : 2"));
}

TEST_F(SettingsPanel, TheCurrentModeCannotBePressedAndIndicatorsFollowTheLevels) {
  // An AudioManager that already exists is reused, and one is made only when there is none.
  AudioManager* audio = AudioManager::instance();
  if (!audio) {
    GameObject* o = GameObject::Create("Audio");
    audio = o->AddComponent<AudioManager>();
  }
  audio->SetSfxVolume(0.1f);
  Show();
  panel_->SetControlMode(2);
  // The buttons and indicators are checked only after a frame has run, which gives the panel the
  // chance to refresh them.
  game_->world().Step();
  EXPECT_TRUE(panel_->touchScreenButton->interactable);
  EXPECT_FALSE(panel_->accelerometerButton->interactable);
  EXPECT_EQ(panel_->accelerometerImage->color, garage_ui::kAccent);
  EXPECT_EQ(panel_->steeringImage->color, Color::white());
  EXPECT_EQ(game_->profile().GetInt(profile_keys::kControlMode, -1), 2);
  EXPECT_FALSE(panel_->SfxOn->activeSelf());  // exactly 0.1 reads as off
  EXPECT_TRUE(panel_->SfxOff->activeSelf());
}

TEST_F(SettingsPanel, ChoicesSurviveARestart) {
  Show();
  panel_->SetSoundVolume(0.3f);
  panel_->SetSfxVolume(0);
  panel_->ChangeLanguage("nl");
  panel_->SetInterfaceScale(3);  // beyond the range: the largest scale
  panel_->SetColourBlindPalette(true);
  EXPECT_FLOAT_EQ(ui::Canvas::interfaceScale(), 1.5f);
  EXPECT_EQ(Localization::Instance().currentLanguage(), "nl");
  game_->Relaunch();
  // Wipes the live values, so that what is read after ApplyStoredAccessibility can only have come
  // from the profile.
  ui::Canvas::SetInterfaceScale(1);
  InterfacePalette::UseColourBlindSafe(false);
  ControlsConfig::ApplyStoredAccessibility();
  EXPECT_FLOAT_EQ(ui::Canvas::interfaceScale(), 1.5f);
  EXPECT_TRUE(InterfacePalette::colourBlindSafe());
  EXPECT_FLOAT_EQ(game_->profile().GetFloat(profile_keys::kSoundVolume, -1), 0.3f);
  // The fallback of -1 tells a stored volume of zero from a missing entry.
  EXPECT_FLOAT_EQ(game_->profile().GetFloat(profile_keys::kSfxVolume, -1), 0.0f);
  EXPECT_EQ(game_->profile().GetString(profile_keys::kLanguageCode, ""), "nl");
  // The language lives in a singleton that TearDown leaves alone, and later tests may compare
  // English texts.
  Localization::Instance().SetLanguage("en");
}

TEST_F(SettingsPanel, InterfaceScaleScalesEveryCanvas) {
  ui::Canvas* a = ui::CreateCanvas("A");
  ui::Canvas* b = ui::CreateCanvas("B");
  b->scaleMode = ui::ScaleMode::ConstantPixelSize;
  b->scaleFactor = 2;
  // Taken while the interface scale is still 1, so the expected factor is this one times 1.25; the
  // fixed-size canvas goes from 2 to 2 * 1.25 = 2.5.
  float before = a->ComputedScaleFactor();
  Show();
  panel_->SetInterfaceScale(1.25f);
  EXPECT_FLOAT_EQ(a->ComputedScaleFactor(), before * 1.25f);
  EXPECT_FLOAT_EQ(b->ComputedScaleFactor(), 2.5f);
}

}  // namespace
}  // namespace kestrova
