/*
 * Drives menu focus with keys and gamepad buttons through a headless canvas. Every test builds its
 * own world and three-button menu, sends input, steps frames, then reads the selected object from
 * the event system and the recorded button clicks. Layout decides the outcome, since arrow moves
 * depend on where the rectangles stand. A world must be built before its menu and outlive it,
 * because the menu keeps only a reference.
 */
#include <gtest/gtest.h>

#include "tests/platform/ui/ui_fixture.h"

namespace kestrova::ui {
namespace {

using testing::UiWorld;

// A menu of two rows: Play and Options on top, Quit under Play; Play is the default.
struct Menu {
  explicit Menu(UiWorld& ui) : ui(ui) {
    menu = ui.Box("Menu", {0, 0, 1280, 720});
    play = Button("Play", {100, 500, 200, 60});
    options = Button("Options", {400, 500, 200, 60});
    quit = Button("Quit", {110, 300, 200, 60});
    auto* group = menu->AddComponent<FocusGroup>();
    group->defaults = {play};
  }
  // The return type needs its namespace: inside Menu this method hides the class of the same name.
  // The field ui does not interfere, as lookup before :: sees only namespaces and types.
  ui::Button* Button(const std::string& name, Rect r) {
    auto* b = ui.BoxWith<ui::Button>(name, r, menu);
    // The name is copied because the parameter is gone by the time of a click. The captured this
    // ties the listener to this Menu's address, so a Menu must not be copied or moved while its
    // buttons can be clicked.
    b->onClick.AddListener([this, name] { pressed.push_back(name); });
    return b;
  }
  GameObject* focus() const { return ui.events->currentSelectedGameObject(); }
  void Press(KeyCode key) {
    ui.world.input().PressKey(key);
    ui.world.Step(2);
  }

  UiWorld& ui;
  GameObject* menu = nullptr;
  ui::Button *play = nullptr, *options = nullptr, *quit = nullptr;
  std::vector<std::string> pressed;
};

TEST(Navigation, KeysMoveTheFocusByPlaceAndEnterPressesIt) {
  UiWorld ui;
  Menu m(ui);
  // The first key shows the default; Enter then presses what has the focus.
  m.Press(KeyCode::DownArrow);
  EXPECT_EQ(m.focus(), &m.play->gameObject());
  // Rectangles measure y upwards, so Quit at 300 lies below Play at 500. Down from Quit stays put,
  // while Tab wraps from Quit to Play. Up from Quit (x 110) picks Play (x 100) over Options (x
  // 400).
  struct Step {
    KeyCode key;
    ui::Button* to;
  } steps[] = {{KeyCode::RightArrow, m.options}, {KeyCode::LeftArrow, m.play}, {KeyCode::DownArrow, m.quit},
               {KeyCode::DownArrow, m.quit},     {KeyCode::UpArrow, m.play},   {KeyCode::Tab, m.options},
               {KeyCode::Tab, m.quit},           {KeyCode::Tab, m.play}};
  for (const Step& s : steps) {
    m.Press(s.key);
    EXPECT_EQ(m.focus(), &s.to->gameObject()) << s.to->gameObject().name;
  }
  // The steps end on Play, so Return clicks it; the right shoulder then moves on to Options as Tab
  // does, and A clicks that.
  m.Press(KeyCode::Return);
  m.Press(KeyCode::GamepadRightShoulder);
  m.Press(KeyCode::GamepadA);
  EXPECT_EQ(m.pressed, (std::vector<std::string>{"Play", "Options"}));
}

TEST(Navigation, EnterWithoutAFocusPressesTheDefault) {
  UiWorld ui;
  Menu m(ui);
  m.Press(KeyCode::Return);
  EXPECT_EQ(m.pressed, (std::vector<std::string>{"Play"}));
}

TEST(Navigation, APopUpOverTheMenuTakesTheFocusAndEscapeGoesBack) {
  UiWorld ui;
  Menu m(ui);
  // Puts the focus in the menu first, so the pop-up has something to take over.
  m.Press(KeyCode::Tab);
  GameObject* popup = ui.Box("Popup", {0, 0, 1280, 720});
  popup->AddComponent<Image>();  // covers the menu
  auto* ok = ui.BoxWith<ui::Button>("OK", {500, 300, 200, 60}, popup);
  auto* group = popup->AddComponent<FocusGroup>();
  int backs = 0;
  group->onBack = [&] {
    ++backs;
    popup->SetActive(false);
    return true;
  };
  ui.world.Step(2);
  EXPECT_EQ(Navigation::Candidates(), (std::vector<Selectable*>{ok}));
  // The covered menu's controls cannot be reached: the arrows stay on the pop-up.
  m.Press(KeyCode::UpArrow);
  EXPECT_EQ(m.focus(), &ok->gameObject());
  m.Press(KeyCode::Escape);
  EXPECT_EQ(backs, 1);
  EXPECT_FALSE(popup->activeSelf());
  // The focus returns to the menu, on its default.
  EXPECT_EQ(m.focus(), &m.play->gameObject());
}

TEST(Navigation, TheFrameIsDrawnAroundTheFocusOnlyAfterMenuKeys) {
  UiWorld ui;
  Menu m(ui);
  auto bars = [] {
    int n = 0;
    for (const DrawItem& item : CollectDrawList())
      if (item.graphic->gameObject().name == "Bar") ++n;
    return n;
  };
  ui.world.Step(2);
  EXPECT_EQ(bars(), 0);  // a touch screen shows no focus
  m.Press(KeyCode::RightArrow);
  EXPECT_EQ(bars(), 4);
  // Starts beyond any screen coordinate so the first bar replaces it; only the lower left corner
  // is gathered.
  Rect frame{1e9f, 1e9f, 0, 0};
  for (const DrawItem& item : CollectDrawList())
    if (item.graphic->gameObject().name == "Bar") {
      frame.x = std::min(frame.x, item.screenRect.x);
      frame.y = std::min(frame.y, item.screenRect.y);
    }
  EXPECT_NEAR(frame.x, 100 - 3, 0.01f);  // around Play, which the first key focused
  EXPECT_NEAR(frame.y, 500 - 3, 0.01f);
  // This point lies outside all three buttons, so the touch itself hides the frame, not a click.
  ui.Tap({700, 100});
  EXPECT_EQ(bars(), 0);
}

TEST(Navigation, LeftAndRightMoveAFocusedSliderAndATextFieldKeepsItsKeys) {
  UiWorld ui;
  Menu m(ui);
  auto* slider = ui.BoxWith<Slider>("Volume", {700, 300, 300, 30}, m.menu);
  slider->SetValueWithoutNotify(0.5f);
  auto* field = ui.BoxWith<InputField>("Name", {700, 100, 300, 40}, m.menu);
  ui.events->SetSelectedGameObject(&slider->gameObject());
  // One key moves the value by 0.1: 0.5 to 0.6, then two steps back to 0.4.
  m.Press(KeyCode::RightArrow);
  EXPECT_NEAR(slider->value(), 0.6f, 1e-5f);
  m.Press(KeyCode::LeftArrow);
  m.Press(KeyCode::LeftArrow);
  EXPECT_NEAR(slider->value(), 0.4f, 1e-5f);
  // Enter opens the field; typing and Enter belong to it, and its Enter presses nothing.
  ui.events->SetSelectedGameObject(&field->gameObject());
  m.Press(KeyCode::Return);
  EXPECT_TRUE(field->isFocused());
  // The menu's buttons lie to the left, so an arrow that leaked out of the open field could move
  // the focus.
  m.Press(KeyCode::LeftArrow);
  EXPECT_EQ(m.focus(), &field->gameObject());
  ui.world.input().Type("Ana");
  ui.world.Step();
  m.Press(KeyCode::Return);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(field->text(), "Ana");
  EXPECT_TRUE(m.pressed.empty());
}

}  // namespace
}  // namespace kestrova::ui
