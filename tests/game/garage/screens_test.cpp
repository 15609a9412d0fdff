/*
 * Loads the garage through GarageGame, acts on it with direct calls or simulated mouse, key and
 * touch input, and checks what the screen shows against what the profile and preferences hold.
 * Every test builds its own game, so paints, popups and settings start fresh. Saved state a test
 * depends on goes in through prefill, or the load is put off until the services are installed.
 * Input and profile changes reach the screen only when the world is stepped, so those tests step
 * one or more frames before checking, while direct calls on the screen are mostly checked at once.
 */
#include <gtest/gtest.h>

#include "game/startup/controls_config.h"

#include "game/core/interface_palette.h"
#include "game/core/profile_keys.h"
#include "game/core/scene_names.h"
#include "game/garage/car_picker.h"
#include "game/garage/challenge_selection_panel.h"
#include "game/garage/color_picker.h"
#include "game/garage/garage_pages.h"
#include "game/garage/sliding_panel.h"
#include "game/garage/ui_kit.h"
#include "platform/backends/local/local_game_services.h"
#include "platform/localization.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "tests/game/garage/garage_fixture.h"

namespace kestrova::testing {
namespace {

// A mouse click at the centre of the named object: pressed one frame, let go the next.
void ClickOn(TestWorld& world, const std::string& name) {
  GameObject* object = GameObject::Find(name);
  // In a void helper this assertion returns from the helper only: the calling test goes on without
  // the click, so its own later checks fail as well.
  ASSERT_NE(object, nullptr) << name;
  world.input().SetMouse(ui::RectOf(*object).screenRect().center());
  world.input().MouseDown(0);
  // Button down and button up need separate frames, so that the interface sees a press and then a
  // release over the same object.
  world.Step();
  world.input().MouseUp(0);
  world.Step();
}

void Press(TestWorld& world, KeyCode key) {
  world.input().PressKey(key);
  // Two frames let the key be read in one and its effects settle by the next.
  world.Step(2);
}

std::vector<ColorPicker*> Pickers() {
  std::vector<ColorPicker*> out = GameObject::FindObjectsOfType<ColorPicker>(true);
  // The search promises no useful order. Sorted by colorIndex, the list can be indexed by paint,
  // as the ladder test does with pickers[2] and pickers[3].
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->colorIndex < b->colorIndex; });
  return out;
}

TEST(GarageScreen, CountersAndGaugesFollowTheProfile) {
  GarageGame game({.prefill = [](PreferenceStore& prefs) {
    prefs.SetString("DRN", "OWNED");
    prefs.SetInt("DRN_POS", 3);
    prefs.SetInt("Points", 1000);  // ten paints
  }});
  game.world().Step(1);
  GarageUIManager& screen = game.screen();
  EXPECT_EQ(screen.carOwned->text, "Garage: 3");
  EXPECT_EQ(screen.totalAnchors->text, "/7");
  // The gauge is 100 wide when full, so 3 cars of 7 give 300 / 7, about 42.86.
  EXPECT_NEAR(screen.carOwnedGauge->rectTransform().size().x, 300.0f / 7, 0.01f);
  EXPECT_EQ(screen.colorsUnlocked->text, "9");
  // 9 paints out of the 15 buttons is 0.6, which makes 60 of the gauge's 100.
  EXPECT_NEAR(screen.colorsProgressGauge->rectTransform().size().x, 60.0f, 0.01f);
  EXPECT_EQ(screen.pointsTotal->text, "1000");
  // 7 of 30 completed reads 23: whole numbers only.
  game.profile().completedChallenges = 7;
  // The fields are written straight into the profile with no event raised: the next frame has to
  // pick them up.
  game.profile().totalChallenges = 30;
  game.world().Step(1);
  // 7 * 100 / 30 is 23.33, which this comparison would refuse; the fraction has to be dropped
  // before the width is set.
  EXPECT_FLOAT_EQ(screen.challengesProgressGauge->rectTransform().size().x, 23);
  EXPECT_EQ(screen.totalChallenges->text, "/30");
}

// Paint i is unlocked by step i of the points ladder: 0 and 0 for the first two paints, 100
// for the third, 1200 for the bonus car (paint 9 has no paint step), and so on.
TEST(GarageScreen, PaintButtonsFollowThePointsLadder) {
  GarageGame game({.prefill = [](PreferenceStore& prefs) { prefs.SetInt("Points", 100); }});
  game.world().Step(1);
  auto pickers = Pickers();
  // The checks below index up to pickers[3], so a wrong count ends the test here.
  ASSERT_EQ(pickers.size(), 15u);
  const auto& unlocks = game.profile().gParams->unlocks;
  CarCusto& car = *game.gm().SelectedCar();
  for (ColorPicker* p : pickers) {
    const int i = p->colorIndex;
    // The order of the three cases matters. An index past the ladder is caught first, which keeps
    // unlocks[i] in range in the last branch; then come indexes the ladder knows but this car has
    // no paint for.
    if (i >= static_cast<int>(unlocks.size())) {
      EXPECT_TRUE(p->locked->activeSelf()) << i;
      EXPECT_EQ(p->price->text, "???") << i;
    } else if (i >= static_cast<int>(car.carDefRef->carPaints.size())) {
      // A paint this car lacks shows neither a swatch nor a lock, since no amount of points would
      // open it.
      EXPECT_FALSE(p->color->enabled()) << i;
      EXPECT_FALSE(p->locked->activeSelf()) << i;
    } else {
      // The threshold counts as reached when equalled: with 100 points the third paint, at 100, is
      // open.
      const bool open = unlocks[i].totalPointsToUnlock <= 100;
      EXPECT_EQ(p->locked->activeSelf(), !open) << i;
      EXPECT_EQ(p->button->interactable, open) << i;
      EXPECT_EQ(p->price->text, std::to_string(unlocks[i].totalPointsToUnlock)) << i;
    }
  }
  // A paint that becomes available while the panel is open blinks.
  EXPECT_TRUE(pickers[3]->locked->activeSelf());
  // The total goes from 100 to 200. Paint 3 was locked before and is open after, so its step lies
  // above 100 and no higher than 200.
  game.profile().AddPoints(100);
  game.world().Step(2);
  EXPECT_FALSE(pickers[3]->locked->activeSelf());
  EXPECT_TRUE(Tweens::IsTweening(pickers[3]->highlight.get()));
  // Paint 2 was open already. The blink marks the change from locked to open, not the open state.
  EXPECT_FALSE(Tweens::IsTweening(pickers[2]->highlight.get()));
}

TEST(GarageScreen, SwitchingPaintRepaintsTheBodyAndIsStored) {
  GarageGame game({.prefill = [](PreferenceStore& prefs) { prefs.SetInt("Points", 300); }});
  CarCusto& car = *game.gm().SelectedCar();
  const std::string id = car.carDefRef->ID;
  // Index 2 needs 100 points, which the 300 in the prefill cover.
  game.screen().SwitchColor(2);
  EXPECT_EQ(car.currentColor, 2);
  // The default of -1 tells a value that was never stored from a stored paint 0.
  EXPECT_EQ(game.prefs().GetInt(id + "_COLOR", -1), 2);
  ASSERT_TRUE(car.mesh);
  EXPECT_EQ(car.mesh->materials[0]->name, car.carDefRef->carPaints[2].garagePaintMat);
  // The profile's entry follows, so the race's car wears the same paint.
  auto entry = std::find_if(game.profile().unlockedCars.begin(), game.profile().unlockedCars.end(),
                            [&](const CarPlayerValues& owned) { return owned.carID == id; });
  ASSERT_NE(entry, game.profile().unlockedCars.end());
  EXPECT_EQ(entry->colorIndex, 2);
  // Out of range: nothing changes.
  game.screen().SwitchColor(99);
  EXPECT_EQ(car.currentColor, 2);
  // A race paints with the race materials.
  CarCusto::raceSessionExists = [] { return true; };
  car.SwitchColor(1);
  // This has to stay an EXPECT: a failing ASSERT would return before the hook is restored, and
  // later tests would paint with race materials.
  EXPECT_EQ(car.mesh->materials[0]->name, car.carDefRef->carPaints[1].racePaintMat);
  CarCusto::raceSessionExists = [] { return false; };
}

// An opponent built from the player's car wears the next paint, wrapping to the first.
TEST(GarageScreen, OpponentWearsTheNextPaint) {
  GarageGame game;
  CarCusto& player = *game.gm().SelectedCar();
  const int paints = static_cast<int>(player.carDefRef->carPaints.size());
  // The opponent is put together by hand, with only the parts set that a repaint is given here:
  // the definition it shares with the player's car, the pilot type, and a mesh with a material
  // slot.
  GameObject* object = GameObject::Create("Opponent");
  auto* opponent = object->AddComponent<CarCusto>();
  opponent->carDefRef = player.carDefRef;
  opponent->pilotType = PilotType::opponent;
  opponent->mesh = object->AddComponent<MeshRenderer>();
  // materialID 0 needs a slot to point at, so the list is given one entry.
  opponent->mesh->materials.resize(1);
  opponent->materialID = 0;
  for (int index : {0, 2, paints - 1}) {
    opponent->SwitchColor(index);
    // The last index shows the wrap: with n paints, n - 1 becomes n % n, which is 0.
    EXPECT_EQ(opponent->currentColor, (index + 1) % paints) << index;
  }
}

TEST(GarageScreen, TappingAnotherCarSelectsItAndTheSameCarDoesNothing) {
  GarageGame game;
  GarageUIManager& screen = game.screen();
  CarCusto* selected = game.gm().SelectedCar();
  CarCusto* other = game.gm().ownedCars[0].get();
  // The test needs two different cars; if the first owned car were the selected one, the taps
  // below would prove nothing.
  ASSERT_NE(selected, other);
  // With the panels hidden first, a tap that does something can be seen: selecting a car brings
  // them back.
  screen.ShowCarPanels(false);
  screen.TapOnCar(*selected);
  EXPECT_FALSE(screen.carInfoPanel->activeSelf());
  screen.TapOnCar(*other);
  EXPECT_EQ(game.gm().SelectedCar(), other);
  EXPECT_TRUE(screen.carInfoPanel->activeSelf());
  EXPECT_TRUE(screen.colorsPanel->activeSelf());
  // A tap through an open help page is ignored.
  screen.helpCanvas->SetActive(true);
  // This car is no longer the selected one, so without the help page in front the tap would switch
  // back to it.
  screen.TapOnCar(*selected);
  EXPECT_EQ(game.gm().SelectedCar(), other);
}

TEST(GarageScreen, ThePickerFindsTheCarUnderThePointer) {
  GarageGame game;
  CarCusto* selected = game.gm().SelectedCar();
  Camera* camera = Camera::main();
  // The aim is 0.6 above the car's origin, on the body. Projecting it through the main camera
  // gives the screen position of a pointer resting there.
  Vector3 onScreen = camera->WorldToScreenPoint(selected->transform().position() + Vector3{0, 0.6f, 0});
  EXPECT_EQ(GarageCarPicker::CarAt({onScreen.x, onScreen.y}), selected);
  // A position with no car under it gives null, so callers must check the result.
  EXPECT_EQ(GarageCarPicker::CarAt({2, 700}), nullptr);
}

TEST(GarageScreen, PlayerNamesTooLongOrWithControlCharactersAreRefused) {
  struct Case {
    std::string name;
    bool accepted;
  };
  // The limit is 16 characters, not bytes: "Zoë Van den Berg" has 16 characters but takes 17 bytes
  // in UTF-8, and is accepted, while "Seventeen letters" has 17 and is refused. The NUL case
  // passes its length of 5 because a plain literal would end at the NUL and arrive as the
  // acceptable "Nul".
  const Case cases[] = {{"Ana", true},        {"Zoë Van den Berg", true}, {"Seventeen letters", false},
                        {"Tab\there", false}, {"Line\nbreak", false},     {std::string("Nul\0x", 5), false}};
  // CheckPlayerName returns the complaint to show, so an empty string means the name is accepted.
  for (const Case& c : cases) EXPECT_EQ(GarageUIManager::CheckPlayerName(c.name).empty(), c.accepted) << c.name;

  GarageGame game;
  GarageUIManager& screen = game.screen();
  const std::string stored = game.prefs().GetString(profile_keys::kPlayerName, "");
  ASSERT_EQ(stored.rfind("Player", 0), 0u);  // the default was stored on the first visit
  // The text is set without raising the field's events, which leaves the SavePlayerName call below
  // as the save being tested.
  screen.playerNameField->SetTextWithoutNotify("A name far too long for the field");
  screen.SavePlayerName();
  EXPECT_EQ(game.prefs().GetString(profile_keys::kPlayerName, ""), stored);
  // A refused name is not left in the field: the stored one comes back and the message says why.
  EXPECT_EQ(screen.playerNameField->text(), stored);
  EXPECT_FALSE(screen.nameMessage->text.empty());
  screen.playerNameField->SetTextWithoutNotify("Ana");
  screen.SavePlayerName();
  EXPECT_EQ(game.prefs().GetString(profile_keys::kPlayerName, ""), "Ana");
  // A successful save also clears the message left by the refused one.
  EXPECT_TRUE(screen.nameMessage->text.empty());
}

TEST(GarageScreen, InfoPopupShowsOncePerInstallation) {
  GarageGame game;
  GarageUIManager& screen = game.screen();
  screen.CheckOpenInfoPopup("Colors");
  EXPECT_TRUE(screen.infoPopup->activeSelf());
  // The argument is the middle of both text keys and the start of the stored flag: "Colors" gives
  // GarageUI.ColorsPopup.Title and ColorsShown.
  EXPECT_EQ(screen.infoPopupTitle->key, "GarageUI.ColorsPopup.Title");
  EXPECT_EQ(screen.infoPopupText->key, "GarageUI.ColorsPopup.Text");
  // Closed by hand, so that a second opening would show; the stored flag is what holds it back.
  screen.infoPopup->SetActive(false);
  screen.CheckOpenInfoPopup("Colors");
  EXPECT_FALSE(screen.infoPopup->activeSelf());
  EXPECT_EQ(PlayerPrefs::GetString("ColorsShown"), "true");
}

TEST(GarageScreen, NewPaintAndBonusCarMessages) {
  struct Case {
    int points;
    bool color, bonus;
    std::string text;
  };
  // The first 100 points have wording of their own, and later steps share a general one with the
  // number filled in. At 1200 both flags are set and the bonus car's message is the one shown.
  const Case cases[] = {
      {100, true, false, "Your first 100 points! You have unlocked a new paint: try it on one of your cars."},
      {300, true, false, "300 points: a new paint is waiting for you!"},
      {1200, true, true, "1200 points: the Velisa joins your garage!"},
  };
  for (const Case& c : cases) {
    // A fresh game for each case, since the popup opened by one case would still be showing in the
    // next.
    GarageGame game;
    game.profile().totalPoints = c.points;
    game.profile().colorJustUnlocked = c.color;
    game.profile().velisaJustUnlocked = c.bonus;
    game.world().Step(1);
    EXPECT_TRUE(game.screen().colorsUnlockedPopup->activeSelf());
    // Both flags are used up in the frame that shows the popup, so the same news does not open it
    // again.
    EXPECT_FALSE(game.profile().colorJustUnlocked);
    EXPECT_FALSE(game.profile().velisaJustUnlocked);
    EXPECT_EQ(game.screen().colorsUnlockedText->text, c.text) << c.points;
  }
}

TEST(GaragePages, HelpPagesWrapAndSlidingPanelsIgnoreTogglesWhileSliding) {
  GarageGame game;
  GarageUIManager& screen = game.screen();
  screen.helpCanvas->SetActive(true);
  HelpPanel* help = screen.helpCanvas->GetComponentInChildren<HelpPanel>();
  ASSERT_NE(help, nullptr);
  // Pages count from 1 to pageCount, so going back from the first page lands on pageCount itself.
  EXPECT_EQ(help->currentPage, 1);
  help->PreviousPage();
  EXPECT_EQ(help->currentPage, help->pageCount);
  help->NextPage();
  EXPECT_EQ(help->currentPage, 1);
  // GoToPage wraps past either end: 0 gives the last page and pageCount + 1 gives the first, while
  // a page in range is taken as it is. The last pair leaves page 2 open for the title check below.
  for (auto [asked, shown] : {std::pair{0, help->pageCount}, {help->pageCount + 1, 1}, {2, 2}}) {
    help->GoToPage(asked);
    EXPECT_EQ(help->currentPage, shown) << asked;
  }
  EXPECT_EQ(help->title->text, "Race");

  auto* slide = screen.colorsPanel->GetComponentInChildren<SlidingPanel>();
  ASSERT_NE(slide, nullptr);
  slide->TogglePanel();
  EXPECT_EQ(slide->currentState, SlidingPanelState::OPENING);
  // A toggle during the slide is dropped rather than queued or reversed, so the state stays
  // OPENING.
  slide->TogglePanel();
  EXPECT_EQ(slide->currentState, SlidingPanelState::OPENING);
  // A tenth of a second past openTime makes sure the slide has ended, whatever the frame length.
  game.world().StepSeconds(slide->openTime + 0.1f);
  EXPECT_EQ(slide->currentState, SlidingPanelState::OPEN);
  EXPECT_FLOAT_EQ(slide->rTransform->anchoredPosition.x, slide->openXpos);
}

TEST(GaragePages, HistoryShowsTheSelectedCar) {
  GarageGame game;
  auto* history = GameObject::FindObjectOfType<CarHistoryPanel>(true);
  ASSERT_NE(history, nullptr);
  history->LoadCarData(game.records().FindCar("DRN"));
  EXPECT_EQ(history->carName->text, "The story of the DRN Coupé");
  EXPECT_EQ(history->carSide->color, Color::white());
  history->LoadCarData(game.records().FindCar("KB2"));
  // The side picture's tint is set on each load: this car darkens it, so the white of the one
  // before must not carry over.
  EXPECT_EQ(history->carSide->color, (Color{0.35f, 0.35f, 0.35f, 1}));
  const std::string shown = history->carName->text;
  // A car without a record gives null, and the panel then keeps what it last showed.
  history->LoadCarData(nullptr);
  EXPECT_EQ(history->carName->text, shown);
}

TEST(GarageScreen, PhotoModeHidesTheScreenAndEscapeBringsItBack) {
  GarageGame game;
  GarageUIManager& screen = game.screen();
  screen.PhotoMode();
  EXPECT_FALSE(screen.screenCanvas->activeSelf());
  EXPECT_TRUE(screen.photoModeCanvas->activeSelf());
  game.world().input().PressKey(KeyCode::Escape);
  game.world().Step(2);
  EXPECT_TRUE(screen.screenCanvas->activeSelf());
  EXPECT_FALSE(screen.photoModeCanvas->activeSelf());
  // Without a renderer or a share sheet the share says it failed, and the screen comes back.
  screen.PhotoMode();
  screen.ScreenshotAndShare();
  // Sharing runs over several frames, so the test waits for its log line, for at most 200 steps,
  // before looking at the canvas.
  ASSERT_TRUE(game.world().StepUntil(
      [&] { return game.world().log().Contains("Finished sharing screenshot with result Failed"); }, 200));
  EXPECT_TRUE(screen.screenCanvas->activeSelf());
}

TEST(GarageScreen, TheLeaderboardListsTheSelectedCarsChallenges) {
  GarageGame game;
  GarageUIManager& screen = game.screen();
  auto* button = GameObject::Find("LeaderboardButton");
  ASSERT_NE(button, nullptr);
  button->GetComponent<ui::Button>()->Press();
  ASSERT_TRUE(screen.LeaderBoardPanel->activeSelf());
  const auto& challenges = game.gm().SelectedCar()->carDefRef->challenges;
  // Opening the board hands the selected car's challenges to the game manager and clears the
  // choice, which -1 stands for.
  EXPECT_EQ(game.gm().validChallenges, challenges);
  EXPECT_EQ(game.gm().challengeSelectedIndex, -1);
  auto* cards = screen.LeaderBoardPanel->GetComponentInChildren<ChallengeSelectionPanel>();
  ASSERT_NE(cards, nullptr);
  // The loop runs over the cards and uses the same index for the challenges, so the selected car
  // needs at least as many challenges as the panel has cards.
  for (std::size_t i = 0; i < cards->challengeButtons.size(); ++i) {
    ChallengeButton& card = *cards->challengeButtons[i];
    ASSERT_TRUE(card.gameObject().activeSelf()) << i;
    EXPECT_EQ(card.challDef, challenges[i]) << i;
  }
  // Escape closes it again.
  game.world().input().PressKey(KeyCode::Escape);
  game.world().Step(2);
  EXPECT_FALSE(screen.LeaderBoardPanel->activeSelf());
}

// One click on the colour-blind switch turns the palette on and shows the tick; the next
// turns both off.
TEST(GarageScreen, TheColourBlindSwitchTicksAndSticks) {
  GarageGame game;
  game.screen().settingsCanvas->SetActive(true);
  game.world().Step(2);
  // Looked up only after the settings are open and have had two frames to set up their rows.
  GameObject* tick = GameObject::Find("ColourBlind");
  ASSERT_NE(tick, nullptr);
  auto* toggle = tick->GetComponent<ui::Toggle>();
  ASSERT_NE(toggle, nullptr);
  for (bool on : {true, false}) {
    ClickOn(game.world(), "ColourBlind");
    EXPECT_EQ(InterfacePalette::colourBlindSafe(), on);
    EXPECT_EQ(toggle->graphic->enabled(), on);
    // The setting is stored as 1 or 0; the default of -1 shows that turning it off writes a 0
    // rather than leaving the key unset.
    EXPECT_EQ(game.profile().GetInt(profile_keys::kColourBlindPalette, -1), on ? 1 : 0);
  }
}

// The phone's control modes show after touches; at a keyboard the row names the keys.
TEST(GarageScreen, TouchModesShowOnlyAfterTouches) {
  GarageGame game;
  game.screen().settingsCanvas->SetActive(true);
  // Any key serves to mark the keyboard as the device in use; Shift does so without setting off an
  // action here.
  game.world().input().PressKey(KeyCode::LeftShift);
  game.world().Step(2);
  // The row is reached by its path from the canvas because it is expected to be hidden, and it is
  // kept for the second look after the tap.
  Transform* found = game.screen().settingsCanvas->transform().Find("Sheet/GarageUI.Settings.Tilt");
  ASSERT_NE(found, nullptr);
  GameObject* tilt = &found->gameObject();
  EXPECT_FALSE(tilt->activeSelf());
  EXPECT_NE(GameObject::Find("DesktopControls"), nullptr);
  // One touch is enough to swap the two sets of rows.
  game.world().input().Tap({5, 5});
  game.world().Step(2);
  EXPECT_TRUE(tilt->activeSelf());
  EXPECT_EQ(GameObject::Find("DesktopControls"), nullptr);
}

// At a keyboard the row offers the keyboard and pad kinds with the one in use lit; the steering
// help reads as the car reads it.
TEST(GarageScreen, TheDesktopKindsAreOfferedWithTheOneInUseLit) {
  GarageGame game;
  game.screen().settingsCanvas->SetActive(true);
  game.world().input().PressKey(KeyCode::LeftShift);
  game.world().Step(2);
  ControlsConfig& config = *game.screen().settingsCanvas->GetComponentInChildren<ControlsConfig>(true);
  ASSERT_TRUE(config.keyboardButton && config.gamepadButton);
  EXPECT_TRUE(config.keyboardButton->gameObject().activeInHierarchy());
  EXPECT_EQ(config.keyboardImage->color, garage_ui::kAccent);  // nothing stored: the keyboard drives
  EXPECT_EQ(config.gamepadImage->color, Color::white());
  // The click is aimed at the button the config holds, so it does not depend on the object's name.
  game.world().input().SetMouse(ui::RectOf(config.gamepadButton->gameObject()).screenRect().center());
  game.world().input().MouseDown(0);
  game.world().Step();
  game.world().input().MouseUp(0);
  game.world().Step(2);
  EXPECT_EQ(game.profile().GetInt(profile_keys::kControlMode, -1), 5);
  EXPECT_EQ(config.gamepadImage->color, garage_ui::kAccent);
  EXPECT_EQ(config.keyboardImage->color, Color::white());
  // The kind in use is lit and cannot be pressed again.
  EXPECT_FALSE(config.gamepadButton->interactable);
  auto* steer = game.screen().settingsCanvas->transform().Find("Sheet/SteerAssistSlider");
  ASSERT_NE(steer, nullptr);
  EXPECT_FLOAT_EQ(steer->gameObject().GetComponentInChildren<ui::Slider>(true)->value(), 0);
}

// The empty garage's card says "tap" only after touches.
TEST(GarageScreen, TheEmptyGarageNamesTheKeysAtADesktop) {
  GarageGame game;
  GameObject& card = *game.screen().noCarUI;
  // This garage has cars and keeps the card hidden: it is shown after each input, as an empty
  // garage shows it.
  auto show = [&card] {
    // The card picks its text when it becomes active, so it has to be switched off and on to take
    // in the latest input.
    card.SetActive(false);
    card.SetActive(true);
  };
  game.world().input().PressKey(KeyCode::LeftShift);
  game.world().Step(2);
  show();
  Transform* touch = card.transform().Find("Card/Text");
  Transform* desktop = card.transform().Find("Card/DesktopText");
  ASSERT_TRUE(touch && desktop);
  EXPECT_FALSE(touch->gameObject().activeSelf());
  EXPECT_TRUE(desktop->gameObject().activeSelf());
  // The desktop wording is searched as well, since showing the right object with touch wording
  // would still be wrong.
  EXPECT_EQ(desktop->gameObject().GetComponent<ui::Text>()->text.find("Tap"), std::string::npos);
  game.world().input().Tap({5, 5});
  game.world().Step(2);
  show();
  EXPECT_TRUE(touch->gameObject().activeSelf());
  EXPECT_FALSE(desktop->gameObject().activeSelf());
}

// Signed in to this device's game services, the name still shows and takes a new one; the
// Enter that ends the edit opens nothing and starts nothing.
TEST(GarageScreen, ThePlayersNameIsEditedWithEnterAndNothingElseHappens) {
  // Loading is put off so that the services are signed in and installed before the garage starts
  // and reads them.
  GarageGame game({.load = false});
  TempFolder services;
  LocalGameServices local(services.path().string());
  local.SignIn([](const std::string&) {});
  ASSERT_TRUE(local.IsSignedIn());
  NativeServices::Install({&local, nullptr, nullptr, nullptr, nullptr});
  game.LoadGarage();
  GarageUIManager& screen = game.screen();
  ui::InputField& field = *screen.playerNameField;
  ASSERT_TRUE(field.gameObject().activeInHierarchy());
  ASSERT_TRUE(field.IsInteractable());
  ClickOn(game.world(), "PlayerName");
  ASSERT_TRUE(field.isFocused());
  // The length is taken once, before the loop, because each Backspace shortens the text. It is
  // counted in characters, as one Backspace removes a whole character even when it takes several
  // bytes.
  for (std::size_t i = 0, n = ui::Utf8Length(field.text()); i < n; ++i) Press(game.world(), KeyCode::Backspace);
  game.world().input().Type("Ana");
  game.world().Step();
  Press(game.world(), KeyCode::Return);
  // Half a minute of play is not needed: 30 more frames give a stray Enter time to open a panel or
  // begin a scene change.
  game.world().Step(30);
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(game.profile().GetString(profile_keys::kPlayerName, ""), "Ana");
  // With no field being edited, Enter opens this panel, so the key that ends the edit must not be
  // read a second time as that command.
  EXPECT_FALSE(screen.challengeSelecPanel->activeSelf());
  EXPECT_EQ(Engine::Current().scenes().GetActiveScene()->name(), scene_names::kGarage);
}

// The garage from the keyboard: Enter opens the challenges, Enter chooses a card and Start
// takes the focus, Escape closes them; Enter on the gear opens settings and Escape closes it.
TEST(GarageScreen, TheKeyboardWalksTheGarage) {
  GarageGame game({.prefill = [](PreferenceStore& prefs) {
    prefs.SetString("PrivacyOK", "true");
    // This is the stored mark of an information popup already seen; without it the popup would
    // open with the challenges and come between the keys and the cards.
    prefs.SetString("ChallengeShown", "true");
  }});
  GarageUIManager& screen = game.screen();
  ui::EventSystem* events = ui::EventSystem::current();
  ASSERT_NE(events, nullptr);
  Press(game.world(), KeyCode::Return);
  ASSERT_TRUE(screen.challengeSelecPanel->activeSelf());
  // The panel opens first and the focus moves to a card in the frames after it.
  game.world().Step(2);
  // No card is chosen yet: the first open one has the focus, and choosing it moves to Start.
  ASSERT_NE(events->currentSelectedGameObject(), nullptr);
  EXPECT_EQ(events->currentSelectedGameObject()->name, "Card0");
  Press(game.world(), KeyCode::Return);
  EXPECT_EQ(game.gm().challengeSelectedIndex, 0);
  game.world().Step(2);
  EXPECT_EQ(events->currentSelectedGameObject()->name, "Start");
  Press(game.world(), KeyCode::RightArrow);  // the next open card, and the focus stays on Start
  // The arrow goes from card 0 straight to card 3: cards 1 and 2 are not open and are passed over.
  EXPECT_EQ(game.gm().challengeSelectedIndex, 3);
  EXPECT_EQ(events->currentSelectedGameObject()->name, "Start");
  Press(game.world(), KeyCode::Escape);
  EXPECT_FALSE(screen.challengeSelecPanel->activeSelf());
  game.world().Step(2);
  // Closing the panel gives the focus back to the button that stands for it, so the keyboard is
  // not left without a place.
  EXPECT_EQ(events->currentSelectedGameObject()->name, "ChallengesButton");
  // Up from Challenges reaches a side button; Enter on the settings gear opens settings.
  GameObject* gear = GameObject::Find("SettingsButton");
  ASSERT_NE(gear, nullptr);
  // The focus is placed on the gear directly; this part is about Enter and Escape, not the route
  // to the button.
  events->SetSelectedGameObject(gear);
  Press(game.world(), KeyCode::Return);
  EXPECT_TRUE(screen.settingsCanvas->activeSelf());
  game.world().Step(2);
  ASSERT_NE(events->currentSelectedGameObject(), nullptr);
  // The focus has to have moved to something that can be used now, not stay on a control covered
  // by the settings.
  EXPECT_TRUE(ui::Navigation::Reachable(*events->currentSelectedGameObject()->GetComponent<ui::Selectable>()));
  Press(game.world(), KeyCode::Escape);
  EXPECT_FALSE(screen.settingsCanvas->activeSelf());
}

}  // namespace
}  // namespace kestrova::testing
