/*
 * Builds the settings sheet in code and connects its widgets to a ControlsConfig on the same root
 * object. Small helpers place labels, sliders and buttons; the builder then fills two columns from
 * top to bottom, storing the widgets the config needs in its fields. A player's change runs from
 * the widget's event, through a listener that checks the config still exists, to a ControlsConfig
 * method. The root is switched off before the config is added and stays off on return, so showing
 * the panel and giving the close button its action are up to the caller.
 */
#include "game/startup/settings_panel.h"

#include "game/core/audio_manager.h"
#include "game/core/player_data.h"
#include "game/core/profile_keys.h"
#include "game/core/string_extensions.h"
#include "game/garage/touch_only.h"
#include "game/garage/ui_kit.h"
#include "platform/audio.h"

namespace kestrova {

namespace {
using namespace garage_ui;

std::string T(const char* key) { return StringExtensions::Localize(key); }

// The localization key doubles as the object's name. Positions are measured from the parent's top
// left corner, so a lower row has a more negative y.
GameObject* Label(GameObject* parent, const char* key, Vector2 position) {
  GameObject* object = Place(parent, key, {0, 1}, position, {260, 40});
  AddText(*object, T(key), 22, ui::TextAnchor::MiddleLeft, kMutedInk);
  return object;
}

// A horizontal slider: track, fill and handle.
ui::Slider* AddSlider(GameObject* parent, const char* name, Vector2 position, float min, float max) {
  GameObject* object = Place(parent, name, {0, 1}, position, {320, 28});
  AddPanel(*object, "panel_light", {1, 1, 1, 0.35f});
  GameObject* fillArea = ui::CreateUIObject("Fill", object);
  ui::RectTransform& fill = ui::RectOf(*fillArea);
  // Both anchors sit at x 0 and span the full height, so the fill begins as a strip of no width at
  // the left edge; the left pivot makes any width it gains extend to the right.
  fill.SetAnchors({0, 0}, {0, 1});
  fill.pivot = {0, 0.5f};
  fill.sizeDelta = {0, 0};
  fillArea->AddComponent<ui::Image>()->color = kAccent;
  GameObject* handleObject = ui::CreateUIObject("Handle", object);
  ui::RectTransform& handle = ui::RectOf(*handleObject);
  handle.SetAnchors({0, 0}, {0, 1});
  // The anchors stretch the handle to the track's height and sizeDelta adds to that: a track 28
  // high gives a handle 22 wide and 28 + 12 = 40 high.
  handle.sizeDelta = {22, 12};
  handleObject->AddComponent<ui::Image>()->color = kInk;
  auto* slider = object->AddComponent<ui::Slider>();
  // The range is set but no starting value, so a caller that wants a stored one shown must set it
  // afterwards.
  slider->minValue = min;
  slider->maxValue = max;
  slider->fillRect = &fill;
  slider->handleRect = &handle;
  return slider;
}

ui::Button* SmallButton(GameObject* parent, const char* name, const std::string& label, Vector2 position,
                        float width = 56) {
  GameObject* object = Place(parent, name, {0, 1}, position, {width, 44});
  return AddButton(*object, label, 22);
}

// An on/off indicator pair beside a volume slider.
void Indicator(GameObject* parent, const char* name, Vector2 position, Ref<GameObject>& on, Ref<GameObject>& off) {
  // Both icons go in the same spot and are left active here; on and off hand them to the config's
  // fields, through which they can be switched.
  GameObject* onObject = Place(parent, (std::string(name) + "On").c_str(), {0, 1}, position, {40, 40});
  AddIcon(*onObject, "icon_sound_on");
  GameObject* offObject = Place(parent, (std::string(name) + "Off").c_str(), {0, 1}, position, {40, 40});
  AddIcon(*offObject, "icon_sound_off", kMutedInk);
  on = onObject;
  off = offObject;
}

float Stored(const std::string& key, float fallback) {
  // With no profile loaded the fallback is returned, so the panel can still be built.
  PlayerData* profile = PlayerData::instance();
  return profile ? profile->GetFloat(key, fallback) : fallback;
}
}  // namespace

SettingsPanel BuildSettingsPanel(GameObject& parent) {
  SettingsPanel built;
  GameObject* screen = ui::CreateUIObject("SettingsPanel", &parent);
  ui::RectOf(*screen).Stretch();
  screen->AddComponent<ui::Image>()->color = {0, 0, 0, 0.6f};  // the garage steps back behind it
  // Switched off before the config and widgets are added, so the config's fields are filled by the
  // time the panel is first shown.
  screen->SetActive(false);
  built.root = screen;
  GameObject* sheet = Place(screen, "Sheet", {0.5f, 0.5f}, {}, {1100, 640});
  AddPanel(*sheet);
  GameObject* title = Place(sheet, "Title", {0.5f, 1}, {0, -16}, {600, 50});
  AddText(*title, T("GarageUI.Settings.Title"), 32, ui::TextAnchor::MiddleCenter, kInk, ui::FontStyle::Bold);
  GameObject* close = Place(sheet, "Close", {1, 1}, {-16, -16}, {56, 56});
  built.closeButton = AddButton(*close, "X", 26);

  auto* config = screen->AddComponent<ControlsConfig>();
  built.config = config;
  Ref<ControlsConfig> self(config);
  // Runs a button's action on the config through a Ref. The inner lambda copies self and action
  // because clicks arrive after this function has returned; a click after the config is gone does
  // nothing.
  auto bind = [&](ui::Button* button, std::function<void(ControlsConfig&)> action) {
    button->onClick.AddListener([self, action] {
      if (self) action(*self);
    });
  };

  // Left column: controls and assists.
  Label(sheet, "GarageUI.Settings.Controls", {40, -90});
  const char* modes[] = {"GarageUI.Settings.TouchButtons", "GarageUI.Settings.Tilt", "GarageUI.Settings.SteeringWheel"};
  // Runs parallel to modes: entry i is the config field that receives button i, so both lists must
  // keep the same order.
  Ref<ui::Button>* modeButtons[] = {&config->touchScreenButton, &config->accelerometerButton, &config->steeringButton};
  auto* touchOnly = screen->AddComponent<TouchOnly>();
  for (int i = 0; i < 3; ++i) {
    // Buttons 155 wide at steps of 165 leave gaps of 10: x is 40, 205 and 370.
    ui::Button* b = SmallButton(sheet, modes[i], T(modes[i]), {40 + 165.0f * i, -136}, 155);
    *modeButtons[i] = b;
    // Modes are numbered from 1 here: touch buttons send 1, tilt 2 and the steering wheel 3.
    // Reordering the list changes what is sent.
    bind(b, [i](ControlsConfig& c) { c.SetControlMode(i + 1); });
    touchOnly->touchObjects.emplace_back(&b->gameObject());
  }
  // At a desktop the row offers the keyboard and pad kinds, with the keys named under it.
  const char* desktopModes[] = {"GarageUI.Settings.Keyboard", "GarageUI.Settings.Gamepad"};
  Ref<ui::Button>* desktopButtons[] = {&config->keyboardButton, &config->gamepadButton};
  for (int i = 0; i < 2; ++i) {
    // These take the same places as the first two touch buttons. TouchOnly gets the two rows in
    // separate lists, so a button added to the wrong list could cover one of the other row.
    ui::Button* b = SmallButton(sheet, desktopModes[i], T(desktopModes[i]), {40 + 165.0f * i, -136}, 155);
    *desktopButtons[i] = b;
    bind(b, [i](ControlsConfig& c) {
      c.SetControlMode(static_cast<int>(i == 0 ? VehicleSettings::MobileController::Keyboard
                                               : VehicleSettings::MobileController::Gamepad));
    });
    touchOnly->desktopObjects.emplace_back(&b->gameObject());
  }
  GameObject* keys = Place(sheet, "DesktopControls", {0, 1}, {40, -174}, {480, 22});
  AddText(*keys, T("GarageUI.Settings.DesktopControls"), 14, ui::TextAnchor::MiddleLeft, kInk);
  touchOnly->desktopObjects.emplace_back(keys);
  Label(sheet, "GarageUI.Settings.BrakeAssist", {40, -200});
  config->brakeAssistSlider = AddSlider(sheet, "BrakeAssistSlider", {40, -246}, 0, 1);
  // The new value is dropped and the overload without arguments is called; the config can reach
  // this slider through its brakeAssistSlider field.
  config->brakeAssistSlider->onValueChanged.AddListener([self](float) {
    if (self) self->SetBrakeAssist();
  });
  bind(SmallButton(sheet, "BrakeLess", "-", {380, -238}), [](ControlsConfig& c) { c.LowerBrakeAssist(); });
  bind(SmallButton(sheet, "BrakeMore", "+", {444, -238}), [](ControlsConfig& c) { c.UpBrakeAssist(); });

  Label(sheet, "GarageUI.Settings.SteerAssist", {40, -290});
  // ControlsConfig has no field for this slider, so its stored value is loaded here and the
  // listener passes each new value on.
  ui::Slider* steer = AddSlider(sheet, "SteerAssistSlider", {40, -336}, 0, 1);
  // Unset reads as 0 here as in the car: no steering help until the player asks for it.
  steer->SetValueWithoutNotify(Stored(profile_keys::kSteerAssist, 0));
  steer->onValueChanged.AddListener([self](float v) {
    if (self) self->SetSteerAssist(v);
  });

  Label(sheet, "GarageUI.Settings.Sensitivity", {40, -380});
  config->sensitivitySlider = AddSlider(sheet, "SensitivitySlider", {40, -426}, 0.75f, 2);
  config->sensitivitySlider->onValueChanged.AddListener([self](float) {
    if (self) self->SetSensitivity();
  });
  bind(SmallButton(sheet, "SensitivityLess", "-", {380, -418}), [](ControlsConfig& c) { c.LowerSensitivity(); });
  bind(SmallButton(sheet, "SensitivityMore", "+", {444, -418}), [](ControlsConfig& c) { c.UpSensitivity(); });

  Label(sheet, "GarageUI.Settings.InterfaceScale", {40, -470});
  config->interfaceScaleSlider = AddSlider(sheet, "InterfaceScaleSlider", {40, -516},
                                           ControlsConfig::kMinInterfaceScale, ControlsConfig::kMaxInterfaceScale);
  // A new size moves the slider itself, so a drag applies it only when the pointer lets go;
  // keys and clicks apply at once.
  Ref<ui::Slider> scaleSlider(config->interfaceScaleSlider.get());
  config->interfaceScaleSlider->onValueChanged.AddListener([self, scaleSlider](float v) {
    if (self && scaleSlider && !scaleSlider->isPressed()) self->SetInterfaceScale(v);
  });
  // In a drag from 1.0 to 1.2 the listener above skips the steps made while the slider is pressed,
  // and this one then applies the value at release.
  config->interfaceScaleSlider->onRelease.AddListener([self](float v) {
    if (self) self->SetInterfaceScale(v);
  });
  // The toggle alone takes the click: a button on the same object would flip it back.
  GameObject* palette = Place(sheet, "ColourBlind", {0, 1}, {40, -560}, {480, 44});
  ui::Image* paletteBack = AddPanel(*palette, "button", Color::white());
  AddLabel(palette, "Text", T("GarageUI.Settings.ColourBlind"), 20, ui::TextAnchor::MiddleCenter, kInk, 4);
  GameObject* box = Place(palette, "Box", {0, 0.5f}, {8, 0}, {32, 32});
  // The box and the tick ignore the pointer, so a click on either reaches the toggle on the
  // parent.
  AddPanel(*box, "field", Color::white())->raycastTarget = false;
  GameObject* tick = Place(box, "Tick", {0.5f, 0.5f}, {}, {28, 28});
  auto* tickImage = AddIcon(*tick, "icon_check", kAccent);
  tickImage->raycastTarget = false;
  auto* toggle = palette->AddComponent<ui::Toggle>();
  toggle->targetGraphic = paletteBack;
  toggle->graphic = tickImage;
  toggle->onValueChanged.AddListener([self](bool on) {
    if (self) self->SetColourBlindPalette(on);
  });
  config->colourBlindToggle = toggle;

  // Right column: sound, language, links.
  struct Volume {
    // One row per volume lets the loop below build the three alike: set is the config's setter for
    // the slider, and on and off point at the config fields that receive the icons.
    const char* key;
    const char* name;
    float level;
    void (ControlsConfig::*set)(float);
    Ref<GameObject>*on, *off;
  };
  // Without an AudioManager the music and effects sliders start at 1; the overall level comes from
  // AudioListener and needs no manager.
  AudioManager* audio = AudioManager::instance();
  Volume volumes[] = {{"GarageUI.Settings.Sound", "Sound", AudioListener::volume(), &ControlsConfig::SetSoundVolume,
                       &config->SoundOn, &config->SoundOff},
                      {"GarageUI.Settings.Music", "Music", audio ? audio->MusicVolume() : 1,
                       &ControlsConfig::SetMusicVolume, &config->MusicOn, &config->MusicOff},
                      {"GarageUI.Settings.Effects", "Sfx", audio ? audio->SfxVolume() : 1,
                       &ControlsConfig::SetSfxVolume, &config->SfxOn, &config->SfxOff}};
  for (int i = 0; i < 3; ++i) {
    // Rows start at y -90, -180 and -270 with the slider 46 lower, so the first is at -136.
    // Sliders end at x 600 + 320 = 920, which leaves 20 before the icons at 940.
    float y = -90 - 90.0f * i;
    Label(sheet, volumes[i].key, {600, y});
    ui::Slider* s = AddSlider(sheet, volumes[i].name, {600, y - 46}, 0, 1);
    s->SetValueWithoutNotify(volumes[i].level);
    // Copied out of the row because volumes is local to this function, while the listener outlives
    // it.
    auto set = volumes[i].set;
    s->onValueChanged.AddListener([self, set](float v) {
      if (self) ((*self).*set)(v);
    });
    Indicator(sheet, volumes[i].name, {940, y - 40}, *volumes[i].on, *volumes[i].off);
  }

  Label(sheet, "GarageUI.Settings.Language", {600, -360});
  const char* languages[][2] = {{"fr", "FR"}, {"nl", "NL"}, {"en", "EN"}};
  for (int i = 0; i < 3; ++i) {
    GameObject* flagObject = Place(sheet, languages[i][1], {0, 1}, {600 + 110.0f * i, -406}, {96, 52});
    // The highlight is 8 larger than the flag in both directions, so when centred it stands out by
    // 4 on each side.
    GameObject* highlight = Place(flagObject, "Highlight", {0.5f, 0.5f}, {}, {104, 60});
    AddPanel(*highlight, "panel_light", kAccent);
    AddButton(*flagObject, languages[i][1], 22);
    // The flag is held inactive while its FlagManager is added, so countryCode and highlight are
    // set before it is switched on again.
    flagObject->SetActive(false);
    auto* flag = flagObject->AddComponent<FlagManager>();
    // The lower-case code is what the flag selects; the upper-case one serves as object name and
    // caption.
    flag->countryCode = languages[i][0];
    flag->highlight = highlight;
    flagObject->SetActive(true);
    config->flags.push_back(flag);
  }
  bind(SmallButton(sheet, "PrivacyPolicy", T("GarageUI.Settings.PrivacyPolicy"), {600, -500}, 230),
       [](ControlsConfig& c) { c.OpenPrivacyPolicy(); });
  bind(SmallButton(sheet, "Terms", T("GarageUI.Settings.TermsConditions"), {840, -500}, 230),
       [](ControlsConfig& c) { c.OpenTermsAndConditions(); });
  return built;
}

}  // namespace kestrova
