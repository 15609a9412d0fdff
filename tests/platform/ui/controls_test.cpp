/*
 * Drives buttons, sliders, toggles, input fields and scroll views with scripted touches and keys,
 * then checks their state, their events and the rectangles that result. Every test gets a fresh
 * UiWorld, so nothing carries over between them. Touches and keys are queued first and a frame is
 * stepped before the result is read, while calls such as SetValue, SetIsOn and SetText are checked
 * at once. Screen positions are in pixels with y pointing up.
 */
#include <gtest/gtest.h>

#include "tests/platform/ui/ui_fixture.h"

namespace kestrova::ui {
namespace {

using testing::UiWorld;

TEST(ButtonControl, ClicksOnlyWhenItAndEveryGroupAboveAreInteractable) {
  UiWorld ui;
  GameObject* panel = ui.Box("panel", {0, 0, 500, 500});
  auto* group = panel->AddComponent<CanvasGroup>();
  auto* button = ui.BoxWith<Button>("ok", {0, 0, 100, 100}, panel);
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  ui.Tap({10, 10});
  EXPECT_EQ(clicks, 1);
  group->interactable = false;
  ui.Tap({10, 10});
  EXPECT_EQ(clicks, 1);
  // The tint is read only after these frames, so a gradual change to the disabled colour has time
  // to finish.
  ui.world.Step(30);
  EXPECT_EQ(button->currentSelectionState(), SelectionState::Disabled);
  EXPECT_NEAR(button->GetComponent<Image>()->tint().a, 0.5f, 1e-2f);  // the disabled tint
  // The group is switched back on first, so the last tap is refused because of the button's own
  // flag alone.
  group->interactable = true;
  button->interactable = false;
  ui.Tap({10, 10});
  EXPECT_EQ(clicks, 1);
}

TEST(SliderControl, PressAndDragSetTheValueAlongTheSlider) {
  UiWorld ui;
  auto* slider = ui.BoxWith<Slider>("slider", {100, 0, 200, 20});
  // The fill area is as wide as the slider, so the fill's width in pixels is simply 200 times the
  // value.
  GameObject* fillArea = ui.Box("fillArea", {0, 0, 200, 20}, &slider->gameObject());
  GameObject* fill = CreateUIObject("fill", fillArea);
  slider->fillRect = &RectOf(*fill);
  // With no size of its own the fill is exactly as large as the span between its anchors.
  RectOf(*fill).sizeDelta = {};
  std::vector<float> heard;
  slider->onValueChanged.AddListener([&](float v) { heard.push_back(v); });
  // The slider covers x from 100 to 300, so a press at 150 gives (150 - 100) / 200 = 0.25.
  ui.world.input().TouchDown(0, {150, 10});
  ui.world.Step(1);
  EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
  ui.world.input().TouchMove(0, {400, 10});  // past the end
  ui.world.Step(1);
  EXPECT_FLOAT_EQ(slider->value(), 1);
  ui.world.input().TouchUp(0);
  ui.world.Step(1);
  // One notification for the press and one for the drag; lifting the finger changes no value and
  // adds none.
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_NEAR(RectOf(*fill).screenRect().width, 200, 1e-3f);
  slider->SetValue(0.5f);
  EXPECT_NEAR(RectOf(*fill).screenRect().width, 100, 1e-3f);
}

TEST(SliderControl, ValuesAreClampedRoundedAndOnlyChangesNotify) {
  UiWorld ui;
  auto* s = ui.BoxWith<Slider>("s", {0, 0, 100, 10});
  // Range and rounding are in place before the listener is added, so the count covers nothing but
  // the SetValue calls below.
  s->minValue = 0, s->maxValue = 10, s->wholeNumbers = true;
  int heard = 0;
  s->onValueChanged.AddListener([&](float) { ++heard; });
  struct Case {
    float in, out;
  } cases[] = {{3.4f, 3}, {3.6f, 4}, {-5, 0}, {42, 10}, {10, 10}};
  // The cases share one slider and their order matters: the value goes 3, 4, 0, 10 and 10 again,
  // which makes four changes in five calls.
  for (const Case& c : cases) {
    s->SetValue(c.in);
    EXPECT_FLOAT_EQ(s->value(), c.out) << c.in;
  }
  EXPECT_EQ(heard, 4);  // the last one changed nothing
  s->SetValueWithoutNotify(2);
  EXPECT_EQ(heard, 4);
  // 2 in the range 0 to 10 is 0.2 of the way.
  EXPECT_FLOAT_EQ(s->normalizedValue(), 0.2f);
}

TEST(ToggleControl, AGroupKeepsExactlyOneOnUnlessSwitchingOffIsAllowed) {
  UiWorld ui;
  auto* group = ui.Box("group", {0, 0, 10, 10})->AddComponent<ToggleGroup>();
  Toggle* t[3];
  for (int i = 0; i < 3; ++i) {
    // The toggles stand side by side from x = 0, 100 and 200, so a tap at (10, 110) can reach only
    // the first.
    t[i] = ui.BoxWith<Toggle>("t" + std::to_string(i), {float(i) * 100, 100, 50, 50});
    t[i]->SetGroup(group);
  }
  EXPECT_TRUE(t[2]->isOn());  // the last one joined on and turned the others off
  EXPECT_FALSE(t[0]->isOn());
  ui.Tap({10, 110});
  EXPECT_TRUE(t[0]->isOn());
  EXPECT_FALSE(t[2]->isOn());
  ui.Tap({10, 110});  // the only one on stays on
  EXPECT_TRUE(t[0]->isOn());
  // The same tap that was refused above now switches the last toggle off and leaves the group with
  // none on.
  group->allowSwitchOff = true;
  ui.Tap({10, 110});
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST(ToggleControl, ItsGraphicShowsTheState) {
  UiWorld ui;
  auto* toggle = ui.BoxWith<Toggle>("t", {0, 0, 50, 50});
  Image* check = ui.Box("check", {0, 0, 50, 50}, &toggle->gameObject())->AddComponent<Image>();
  toggle->graphic = check;
  // Starts as the opposite of the expected value, so the check at the end fails if the listener is
  // never called.
  bool last = true;
  toggle->onValueChanged.AddListener([&](bool on) { last = on; });
  // A new toggle starts on, so this is a real change and both the graphic and the listener must
  // follow.
  toggle->SetIsOn(false);
  EXPECT_FALSE(check->enabled());
  EXPECT_FALSE(last);
}

TEST(InputFieldControl, TakesTypedTextWhileFocusedAndEndsTheEditOnReturn) {
  UiWorld ui;
  auto* field = ui.BoxWith<InputField>("name", {0, 0, 300, 40});
  Text* shown = ui.Box("text", {0, 0, 300, 40}, &field->gameObject())->AddComponent<Text>();
  field->textComponent = shown;
  std::vector<std::string> ended;
  field->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });
  // Schedules the text for the current frame number and then runs that frame, so on return the
  // field has had one frame in which to take it.
  auto type = [&](const std::string& text) {
    ui.world.input().At(Time::frameCount(), [text](ScriptedInput&) { Input::Get().AddText(text); });
    ui.world.Step(1);
  };
  type("ignored");  // not focused yet
  EXPECT_EQ(field->text(), "");
  ui.Tap({10, 10});
  EXPECT_TRUE(field->isFocused());
  // The text typed before the tap must not turn up now: the field holds these three characters and
  // nothing else.
  type("Zoë");
  EXPECT_EQ(field->text(), "Zoë");
  EXPECT_EQ(shown->text, "Zoë");
  ui.world.input().PressKey(KeyCode::Backspace);
  ui.world.Step(1);
  EXPECT_EQ(field->text(), "Zo");  // the whole two-byte character went
  ui.world.input().PressKey(KeyCode::Return);
  ui.world.Step(1);
  EXPECT_FALSE(field->isFocused());
  // Comparing the whole list checks two things: the edit ended exactly once, and it reported the
  // text as it stood after the backspace.
  EXPECT_EQ(ended, (std::vector<std::string>{"Zo"}));
}

TEST(InputFieldControl, ClickingElsewhereEndsTheEdit) {
  UiWorld ui;
  auto* field = ui.BoxWith<InputField>("f", {0, 0, 300, 40});
  int ended = 0;
  field->onEndEdit.AddListener([&](const std::string&) { ++ended; });
  ui.Tap({10, 10});
  // This point lies outside the 300 by 40 field and no other element is there, so a press on empty
  // space is enough to end the edit.
  ui.Tap({600, 600});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, 1);
}

TEST(InputFieldControl, ContentTypeAndLimitDecideWhatIsKept) {
  // Number types keep a leading minus and the first decimal point but drop later ones, so
  // "-12a3-4" becomes "-1234" and "3.1.4" becomes "3.14". The Name type drops the digit yet keeps
  // the space before it.
  struct Case {
    ContentType type;
    // Zero means no limit. Otherwise it counts characters, not bytes, and only those that pass the
    // filter: the pin "12a345" with limit 4 gives "1234", where cutting first would leave "123".
    int limit;
    // One input is written as two adjacent literals because the letter c is a hex digit and would
    // otherwise be read as part of the \x7f escape.
    std::string in, out;
  } cases[] = {
      {ContentType::Standard, 0, "any thing!", "any thing!"},
      {ContentType::Standard, 4, "ÀÉÎÕÜx", "ÀÉÎÕ"},
      {ContentType::IntegerNumber, 0, "-12a3-4", "-1234"},
      {ContentType::DecimalNumber, 0, "3.1.4", "3.14"},
      {ContentType::Alphanumeric, 0, "a-b_c 1", "abc1"},
      {ContentType::Name, 0, "Jean-Luc O'Neil 3", "Jean-Luc O'Neil "},
      {ContentType::Pin, 4, "12a345", "1234"},
      {ContentType::Standard, 0,
       std::string("a\tb\x7f"
                   "c"),
       "abc"},
      {ContentType::Standard, 0,
       std::string("\xff\xfe"
                   "ok"),
       "ok"},  // malformed bytes are dropped
  };
  for (const Case& c : cases) {
    UiWorld ui;
    auto* field = ui.BoxWith<InputField>("f", {0, 0, 300, 40});
    // Type and limit are set before the text, because SetText filters with the values in force
    // when it is called.
    field->contentType = c.type;
    field->characterLimit = c.limit;
    field->SetText(c.in);
    EXPECT_EQ(field->text(), c.out) << c.in;
  }
}

TEST(InputFieldControl, PasswordsShowStarsAndThePlaceholderShowsWhileEmpty) {
  UiWorld ui;
  auto* field = ui.BoxWith<InputField>("f", {0, 0, 300, 40});
  Text* shown = ui.Box("t", {0, 0, 300, 40}, &field->gameObject())->AddComponent<Text>();
  Text* hint = ui.Box("p", {0, 0, 300, 40}, &field->gameObject())->AddComponent<Text>();
  field->textComponent = shown;
  field->placeholder = hint;
  field->contentType = ContentType::Password;
  field->SetText("");
  EXPECT_TRUE(hint->enabled());
  // Six characters in seven bytes, so the six stars expected below show that the mask counts
  // characters.
  field->SetText("sécret");
  EXPECT_EQ(shown->text, "******");
  EXPECT_FALSE(hint->enabled());
}

// A 200 by 200 view covering 100 to 300 on both axes, with content 1000 high. The content can
// therefore travel 800 pixels: its top edge is at 300 when scrolled to the top and at 1100 when
// scrolled to the bottom.
class ScrollRectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scroll = ui.BoxWith<ScrollRect>("scroll", {100, 100, 200, 200});
    scroll->gameObject().AddComponent<RectMask2D>();
    GameObject* c = CreateUIObject("content", &scroll->gameObject());
    auto& rt = RectOf(*c);
    // Anchors and pivot all sit at the top left corner, so the content starts flush with the
    // view's top without any offset.
    rt.anchorMin = rt.anchorMax = {0, 1};
    rt.pivot = {0, 1};
    rt.sizeDelta = {200, 1000};  // a tall list, its top at the view's top
    scroll->content = &rt;
    scroll->horizontal = false;
    content = &rt;
  }
  // Presses, moves in equal parts with one frame for each, and releases in a frame of its own.
  // Fewer steps for the same distance mean a faster finger, which matters where inertia is on.
  void DragBy(Vector2 from, Vector2 by, int steps = 5) {
    ui.world.input().TouchDown(0, from);
    ui.world.Step(1);
    for (int i = 1; i <= steps; ++i) {
      ui.world.input().TouchMove(0, from + by * (float(i) / steps));
      ui.world.Step(1);
    }
    ui.world.input().TouchUp(0);
    ui.world.Step(1);
  }
  UiWorld ui;
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
};

TEST_F(ScrollRectTest, DraggingMovesTheContentWithTheFinger) {
  // Without inertia the content stays where the finger left it, so exact positions can be checked.
  scroll->inertia = false;
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f);  // showing the top
  DragBy({150, 150}, {0, 300});
  EXPECT_NEAR(content->screenRect().yMax(), 300 + 300, 1e-3f);
  // 300 of the 800 pixels of travel are used up, which leaves 0.625. The position counts down from
  // 1 at the top to 0 at the bottom.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 300.0f / 800.0f, 1e-4f);
}

TEST_F(ScrollRectTest, ClampedContentNeverLeavesTheView) {
  scroll->movementType = MovementType::Clamped;
  DragBy({150, 150}, {0, -300});  // pulling the top down
  EXPECT_NEAR(content->screenRect().yMax(), 300, 1e-3f);
  // Far more than the 800 pixels available, so the content must stop with its lower edge on the
  // view's lower edge, and the frames that follow must not carry it further.
  DragBy({150, 150}, {0, 5000});
  ui.world.Step(60);
  EXPECT_NEAR(content->screenRect().yMin(), 100, 1e-3f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);
}

TEST_F(ScrollRectTest, ElasticContentSpringsBackAfterRelease) {
  scroll->movementType = MovementType::Elastic;
  DragBy({150, 250}, {0, -200});
  EXPECT_LT(content->screenRect().yMax(), 300 - 1);  // pulled past the top, at half speed
  EXPECT_GT(content->screenRect().yMax(), 300 - 200);
  ui.world.Step(120);
  EXPECT_NEAR(content->screenRect().yMax(), 300, 0.5f);
}

TEST_F(ScrollRectTest, InertiaCarriesTheContentOnAfterAFlick) {
  scroll->movementType = MovementType::Clamped;
  // Two steps of 50 pixels each make a quick flick, and some 700 pixels of travel remain for the
  // content to coast through.
  DragBy({150, 150}, {0, 100}, 2);
  float atRelease = content->screenRect().yMax();
  ui.world.Step(10);
  EXPECT_GT(content->screenRect().yMax(), atRelease + 10);
  ui.world.Step(600);
  EXPECT_EQ(scroll->velocity(), Vector2{});
}

TEST_F(ScrollRectTest, NormalizedPositionMovesTheContent) {
  scroll->SetNormalizedPosition({0, 0});
  EXPECT_NEAR(content->screenRect().yMin(), 100, 1e-3f);
  // Setting the position and reading it back must agree between the two ends as well.
  scroll->SetNormalizedPosition({0, 0.5f});
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-4f);
}

}  // namespace
}  // namespace kestrova::ui
