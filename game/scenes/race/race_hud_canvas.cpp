#include "game/scenes/race/race_hud_canvas.h"

#include <string>

#include "game/core/interface_palette.h"
#include "game/core/player_data.h"
#include "game/core/scene_names.h"
#include "game/driving/hud_widgets.h"
#include "game/driving/mobile_buttons.h"
#include "game/driving/ui_dashboard_display.h"
#include "game/garage/ui_kit.h"
#include "game/race/race_sequence_manager.h"
#include "game/scenes/startup/persistent_objects.h"
#include "platform/input.h"
#include "platform/localization.h"
#include "platform/rendering.h"
#include "platform/vehicle.h"

namespace kestrova {

namespace {
using garage_ui::AddText;
using garage_ui::Place;
using ui::TextAnchor;

constexpr Color kLineBack{0, 0, 0, 0.31f};

// The builders copy the returned text into a label once, so nothing here follows a later change of
// language.
std::string L(const std::string& key) { return Localization::Instance().Get(key); }

// `y` is the row's top edge measured from the top of the canvas, because anchor and pivot both sit
// at the upper left. Title and Info are pinned to opposite ends of the row and aligned outwards,
// so they grow towards each other.
TopLeftBlockLine* BuildLine(GameObject* parent, const std::string& name, float y) {
  GameObject* row = Place(parent, name, {0, 1}, {24, y}, {330, 44});
  ui::RectOf(*row).pivot = {0, 1};
  auto* line = row->AddComponent<TopLeftBlockLine>();
  line->GoodColor = InterfacePalette::Current().gapAhead;
  line->BadColor = InterfacePalette::Current().gapBehind;
  line->BackGround = row->AddComponent<ui::Image>();
  line->BackGround->color = kLineBack;
  GameObject* title = Place(row, "Title", {0, 0.5f}, {12, 0}, {150, 40});
  ui::RectOf(*title).pivot = {0, 0.5f};
  line->Title = AddText(*title, "", 18, TextAnchor::MiddleLeft, garage_ui::kMutedInk);
  GameObject* info = Place(row, "Info", {1, 0.5f}, {-12, 0}, {160, 40});
  ui::RectOf(*info).pivot = {1, 0.5f};
  line->Info = AddText(*info, "", 24, TextAnchor::MiddleRight, garage_ui::kInk, ui::FontStyle::Bold);
  return line;
}

// The label starts blank for the dashboard to write; callers with fixed words, such as the pause
// title, set `text` on the result.
ui::Text* BigLabel(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 at, Vector2 size, int fontSize,
                   Color colour = garage_ui::kInk) {
  return AddText(*Place(parent, name, anchor, at, size), "", fontSize, TextAnchor::MiddleCenter, colour,
                 ui::FontStyle::Bold);
}

// Centred on its parent and returned active: each caller fills it and then hides it.
GameObject* Panel(GameObject* parent, const std::string& name, Vector2 size) {
  GameObject* panel = Place(parent, name, {0.5f, 0.5f}, {}, size);
  garage_ui::AddPanel(*panel);
  return panel;
}

ui::Button* Button(GameObject* parent, const std::string& name, const std::string& label, Vector2 at) {
  return garage_ui::AddButton(*Place(parent, name, {0.5f, 0.5f}, at, {240, 56}), label, 22);
}

// Fills both the ResultsPanel component and the dashboard's own PhotoFinish field. The score,
// objective and leaderboard rows hang from the panel's lower edge at 120, 74 and 30, so a taller
// panel would leave them at the bottom.
void BuildResults(UIDashboardDisplay& hud, GameObject* canvas) {
  GameObject* panel = Panel(canvas, "ResultsPanel", {760, 520});
  auto* results = panel->AddComponent<ResultsPanel>();
  results->resultTitle = BigLabel(panel, "ResultTitle", {0.5f, 1}, {0, -46}, {700, 60}, 40, garage_ui::kAccent);
  GameObject* photo = Place(panel, "PhotoFinish", {0.5f, 0.5f}, {0, 16}, {400, 225});
  // BuildFinishCamera reads this field from the returned HUD and hands the image to the finish
  // camera, so it must be set before BuildRaceHud returns.
  hud.PhotoFinish = photo->AddComponent<ui::RawImage>();
  results->yourScoreTitle =
      AddText(*Place(panel, "YourScoreTitle", {0.5f, 0}, {-170, 120}, {320, 34}), "", 22, TextAnchor::MiddleLeft);
  results->scoreText = AddText(*Place(panel, "ScoreText", {0.5f, 0}, {170, 120}, {320, 40}), "", 30,
                               TextAnchor::MiddleRight, garage_ui::kInk, ui::FontStyle::Bold);
  results->objectiveTitle =
      AddText(*Place(panel, "ObjectiveTitle", {0.5f, 0}, {-170, 74}, {320, 34}), "", 22, TextAnchor::MiddleLeft);
  results->objectiveText =
      AddText(*Place(panel, "ObjectiveText", {0.5f, 0}, {170, 74}, {320, 34}), "", 26, TextAnchor::MiddleRight);
  results->leaderboardPositionText = AddText(*Place(panel, "LeaderboardPosition", {0.5f, 0}, {0, 30}, {600, 30}), "",
                                             18, TextAnchor::MiddleCenter, garage_ui::kMutedInk);
  hud.resultsPanel = results;
  panel->SetActive(false);
}

void BuildPause(UIDashboardDisplay& hud, GameObject* canvas) {
  GameObject* panel = Panel(canvas, "PausePanel", {420, 360});
  BigLabel(panel, "Title", {0.5f, 1}, {0, -44}, {380, 50}, 34)->text = L("RacingHUD.Pause.Title");
  ui::Button* resume = Button(panel, "Resume", L("RacingHUD.Pause.Resume"), {0, 50});
  resume->onClick.AddListener([] {
    if (RaceSequenceManager* race = RaceSequenceManager::instance()) race->ResumeGame();
  });
  garage_ui::AddMenu(*panel, resume);
  Button(panel, "Restart", L("RacingHUD.Pause.Restart"), {0, -20})->onClick.AddListener([] {
    if (RaceSequenceManager* race = RaceSequenceManager::instance()) race->ReloadRace();
  });
  Button(panel, "Garage", L("RacingHUD.Pause.Quit"), {0, -90})->onClick.AddListener([] {
    // Leaving a paused race undoes the pause first (time, the dim, the sound), so the garage
    // comes back as it was left.
    RaceSequenceManager* race = RaceSequenceManager::instance();
    if (!race) return;
    race->ResumeGame();
    race->BackToGarage();
  });
  hud.pausePanel = panel;
  panel->SetActive(false);

  GameObject* button = Place(canvas, "PauseButton", {1, 1}, {-50, -46}, {64, 64});
  garage_ui::AddButton(*button, "II", 26)->onClick.AddListener([] {
    if (RaceSequenceManager* race = RaceSequenceManager::instance()) race->PauseGame();
  });
  hud.pauseButton = button;
}

// The touch kinds are offered only to a player who last touched the screen; at a desktop the
// keyboard and the gamepad are the choice.
class TouchChoices : public Component {
 public:
  Ref<GameObject> row;
  void OnEnable() override {
    if (row) row->SetActive(Input::activeDevice() == InputDevice::Touch);
  }
};

// The first race asks how to steer; the choice is stored and the race goes on.
void BuildControlChoice(UIDashboardDisplay& hud, GameObject* canvas) {
  // Shown with the pause panel (the first race pauses to ask), so it covers it whole.
  GameObject* panel = Place(canvas, "OneTimeControlPanel", {0.5f, 0.5f}, {}, {700, 420});
  garage_ui::AddPanel(*panel, "panel", Color::white());
  GameObject* backing = ui::CreateUIObject("Backing", panel);
  ui::RectTransform& fill = ui::RectOf(*backing);
  fill.Stretch();
  fill.sizeDelta = {-12, -12};  // inside the panel's rim
  backing->AddComponent<ui::Image>()->color = {0.09f, 0.10f, 0.12f, 1};
  AddText(*Place(panel, "Title", {0.5f, 1}, {0, -50}, {600, 50}), L("RacingHUD.Controls.Title"), 26,
          TextAnchor::MiddleCenter);
  GameObject* touchRow = ui::CreateUIObject("TouchChoices", panel);
  ui::RectOf(*touchRow).Stretch();
  panel->AddComponent<TouchChoices>()->row = touchRow;
  struct Choice {
    const char* name;
    const char* key;
    VehicleSettings::MobileController mode;
    Vector2 at;
    bool touch;
  };
  using MC = VehicleSettings::MobileController;
  const Choice choices[] = {{"Keyboard", "GarageUI.Settings.Keyboard", MC::Keyboard, {-110, 20}, false},
                            {"Gamepad", "GarageUI.Settings.Gamepad", MC::Gamepad, {110, 20}, false},
                            {"Touch", "GarageUI.Settings.TouchButtons", MC::TouchScreen, {-205, -100}, true},
                            {"Tilt", "GarageUI.Settings.Tilt", MC::Gyro, {0, -100}, true},
                            {"Wheel", "GarageUI.Settings.SteeringWheel", MC::SteeringWheel, {205, -100}, true}};
  Ref<GameObject> self = panel;
  for (const Choice& c : choices) {
    ui::Button* button =
        garage_ui::AddButton(*Place(c.touch ? touchRow : panel, c.name, {0.5f, 0.5f}, c.at, {190, 70}), L(c.key), 20);
    button->onClick.AddListener([mode = c.mode, self] {
      if (PlayerData* profile = PlayerData::instance()) profile->SetControlMode(mode);
      if (self) self->SetActive(false);
      if (RaceSequenceManager* race = RaceSequenceManager::instance()) race->ResumeGame();
    });
  }
  garage_ui::AddMenu(*panel);
  hud.oneTimeControlPanel = panel;
  panel->SetActive(false);
}

// Builds three things that belong together: the framed view, the track picture beside it and the
// camera that fills the view. The third information line ends at 124 + 44 = 168 below the top, so
// the frame at 184 leaves 16 clear.
void BuildMinimap(GameObject* canvas) {
  // Under the information lines: the lower corners belong to the driving controls.
  GameObject* frame = Place(canvas, "Minimap", {0, 1}, {24, -184}, {170, 170});
  ui::RectOf(*frame).pivot = {0, 1};
  frame->AddComponent<ui::Image>()->color = {0, 0, 0, 0.45f};
  // 162 inside a frame of 170 shows 4 units of the dark frame on each side.
  GameObject* view = Place(frame, "MinimapView", {0.5f, 0.5f}, {}, {162, 162});
  auto* raw = view->AddComponent<ui::RawImage>();
  // The view and the camera share this one texture: what the camera renders is what the view
  // shows. It is square like the view, so the map is not stretched.
  auto texture = std::make_shared<RenderTexture>(256, 256);
  raw->texture = texture;
  // The frame ends at 24 + 170 = 194, so the picture starts 10 units to its right.
  GameObject* picture = Place(canvas, "TrackPicture", {0, 1}, {204, -184}, {96, 96});
  ui::RectOf(*picture).pivot = {0, 1};
  auto* trackImage = picture->AddComponent<ui::Image>();
  trackImage->preserveAspect = true;

  GameObject* cameraObject = GameObject::Create("MinimapCamera");
  // Looking straight down from 220, a 40 degree view spans about 2 * 220 * tan(20) = 160 units of
  // ground, and the far plane at 400 lies well below it.
  cameraObject->transform().SetPosition({0, 220, 0});
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->targetTexture = texture;
  camera->fieldOfView = 40;
  camera->farClipPlane = 400;
  camera->depth = -5;
  auto* minimap = cameraObject->AddComponent<MinimapCamera>();
  minimap->minimapRenderer = trackImage;
  // The map is for the drive; the countdown and the results keep the screen clear.
  canvas->AddComponent<HudEnabler>()->toDisable = {frame, picture};
}
}  // namespace

UIDashboardDisplay* BuildRaceHud() {
  ui::Canvas* canvas = ui::CreateCanvas("RaceHUD", 20);
  // The challenge title and the corner blocks (lines, tachometer, touch zones) side by side.
  canvas->minimumSize = {1100, 640};
  GameObject* root = &canvas->gameObject();
  // The fields are authored before the HUD wakes, as a scene would have them.
  root->SetActive(false);
  auto* hud = root->AddComponent<UIDashboardDisplay>();
  hud->KMHFaking = 1;

  hud->firstLine = BuildLine(root, "FirstLine", -24);
  hud->secondLine = BuildLine(root, "SecondLine", -74);
  hud->thirdLine = BuildLine(root, "ThirdLine", -124);
  hud->TimerLabel = BigLabel(root, "Timer", {0.5f, 1}, {0, -40}, {300, 50}, 34);
  hud->ChallengeText = BigLabel(root, "ChallengeText", {0.5f, 1}, {0, -130}, {900, 60}, 36, garage_ui::kAccent);
  hud->ChallengeText->gameObject().SetActive(false);
  hud->CountdownLabel = BigLabel(root, "Countdown", {0.5f, 0.5f}, {0, 60}, {500, 160}, 120, garage_ui::kAccent);
  hud->CountdownLabel->gameObject().SetActive(false);
  hud->brakeToReverseLabel = BigLabel(root, "BrakeToReverse", {0.5f, 0.5f}, {0, -120}, {700, 50}, 28);
  hud->brakeToReverseLabel->text = L("RacingHUD.BrakeToReverse");
  hud->brakeToReverseLabel->gameObject().SetActive(false);
  hud->DisclaimerText = AddText(*Place(root, "Disclaimer", {0.5f, 0}, {0, 14}, {900, 22}), "", 14,
                                TextAnchor::MiddleCenter, garage_ui::kMutedInk);

  GameObject* tacho = Place(root, "Tachometer", {1, 0}, {-210, 20}, {260, 260});
  hud->TachometerParent = tacho;
  GameObject* speed = Place(root, "Speed", {1, 0}, {-265, 70}, {150, 56});
  for (int p = 0; p < 3; ++p) {
    // Units on the right, hundreds on the left.
    GameObject* digit = Place(speed, "Digit" + std::to_string(p), {0.5f, 0.5f}, {40.0f - 40.0f * p, 0}, {40, 56});
    hud->KMHLabel.emplace_back(AddText(*digit, "", 48, TextAnchor::MiddleCenter, garage_ui::kInk, ui::FontStyle::Bold));
  }
  hud->GearLabel = BigLabel(root, "Gear", {1, 0}, {-310, 190}, {60, 40}, 30, garage_ui::kAccent);

  GameObject* gaugeFrame = Place(root, "DamageGaugeFrame", {0.5f, 0}, {0, 60}, {260, 22});
  gaugeFrame->AddComponent<ui::Image>()->color = {0, 0, 0, 0.5f};
  GameObject* gauge = Place(gaugeFrame, "DamageGauge", {0, 0.5f}, {5, 0}, {250, 14});
  ui::RectOf(*gauge).pivot = {0, 0.5f};
  hud->DamageGauge = gauge->AddComponent<ui::Image>();
  hud->DamageGauge->color = InterfacePalette::Current().gapAhead;
  gaugeFrame->SetActive(false);

  BuildMinimap(root);
  // The results, pause and controls panels stand over the fader's dims (black behind the
  // results, half dark behind the pause menu), which cover every other interface; a canvas
  // inside another would take its order, so theirs is a root of its own.
  ui::Canvas* panels = ui::CreateCanvas("RaceHUD Panels", kFaderCanvasOrder + 1);
  // The pause menu with the controls help beside it.
  panels->minimumSize = {1240, 660};
  panels->gameObject().AddComponent<ui::EventSystem>();  // the race's buttons take taps and clicks
  BuildResults(*hud, &panels->gameObject());
  BuildPause(*hud, &panels->gameObject());
  BuildControlChoice(*hud, &panels->gameObject());

  // The driving controls feed the player's car and show the touch zones during the countdown.
  MobileButtons* controls = BuildMobileButtons(*root, *canvas);
  controls->pauseButton = hud->pauseButton;
  // The hints and the countdown are read over the speedometer, the tachometer and the touch
  // zones, so they are drawn last.
  for (ui::Text* hint : {hud->ChallengeText.get(), hud->CountdownLabel.get(), hud->brakeToReverseLabel.get()})
    if (hint) hint->transform().SetAsLastSibling();

  VehicleSettings::Get().activePlayerCanvas = root;
  root->SetActive(true);
  return hud;
}

}  // namespace kestrova
