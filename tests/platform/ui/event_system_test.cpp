/*
 * Feeds touches and mouse input to the event system and checks which object hears which
 * notification, and in what order. Most tests place recorders that append to one shared log, or
 * buttons that count clicks, then step frames and compare. Two small engine systems stand in for a
 * window backend and report input that the scripted touches do not cover here. They are registered
 * by pointer and live on the test's stack, so each test removes its system again before returning.
 */
#include <gtest/gtest.h>

#include <optional>

#include "tests/platform/ui/ui_fixture.h"

namespace kestrova::ui {
namespace {

using testing::UiWorld;

// Writes down every pointer notification it hears, with its object's name.
class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
 public:
  explicit Recorder(std::vector<std::string>* log) : log_(log) {}
  void OnPointerEnter(PointerEventData&) override { Add("enter"); }
  void OnPointerExit(PointerEventData&) override { Add("exit"); }
  void OnPointerDown(PointerEventData&) override { Add("down"); }
  void OnPointerUp(PointerEventData&) override { Add("up"); }
  void OnPointerClick(PointerEventData&) override { Add("click"); }
  void OnBeginDrag(PointerEventData&) override { Add("begin"); }
  void OnDrag(PointerEventData& e) override { Add("drag"); }
  void OnEndDrag(PointerEventData&) override { Add("end"); }

 private:
  void Add(const std::string& what) { log_->push_back(gameObject().name + ":" + what); }
  // Borrowed from the test. Several recorders write to the same vector, so the order of entries
  // across objects can be checked too.
  std::vector<std::string>* log_;
};

using Heard = std::vector<std::string>;

// The Image gives the box something for a pointer to hit; the recorder only listens. Boxes added
// later lie on top of earlier siblings.
GameObject* Recorded(UiWorld& ui, const std::string& name, Rect r, Heard& log, GameObject* parent = nullptr) {
  GameObject* go = ui.Box(name, r, parent);
  go->AddComponent<Image>();
  go->AddComponent<Recorder>(&log);
  return go;
}

TEST(EventSystem, ATapIsEnterDownUpClickExitOnTheTopmostElement) {
  UiWorld ui;
  Heard log;
  Recorded(ui, "back", {0, 0, 400, 400}, log);
  Recorded(ui, "button", {10, 10, 100, 100}, log);
  ui.Tap({20, 20});
  EXPECT_EQ(log, (Heard{"button:enter", "button:down", "button:up", "button:click", "button:exit"}));
  // A finger that has been lifted is over nothing, which is also why the tap ends with an exit.
  EXPECT_FALSE(ui.events->IsPointerOverGameObject(0));
}

TEST(EventSystem, ATapBesideATurnedButtonGoesToWhatIsBehindIt) {
  UiWorld ui;
  Heard log;
  Recorded(ui, "back", {0, 0, 400, 400}, log);
  GameObject* button = Recorded(ui, "button", {100, 100, 100, 100}, log);
  // With the pivot in the middle, the position must move to (150, 150) to keep the square on 100
  // to 200.
  RectOf(*button).pivot = {0.5f, 0.5f};
  RectOf(*button).anchoredPosition = {150, 150};
  // Turned by 45 degrees, the square reaches about 70.7 from its centre along each axis. A point
  // is inside if its x and y distances from the centre add up to less: (105, 105) gives 90 and
  // misses, (150, 215) gives 65 and hits.
  button->transform().SetLocalEulerAngles({0, 0, 45});
  ui.Tap({105, 105});  // a corner of the unturned square, outside the turned one
  EXPECT_EQ(log, (Heard{"back:enter", "back:down", "back:up", "back:click", "back:exit"}));
  log.clear();
  ui.Tap({150, 215});  // past the unturned square's top edge, inside the turned one
  EXPECT_EQ(log, (Heard{"button:enter", "button:down", "button:up", "button:click", "button:exit"}));
}

TEST(EventSystem, ReleasingAwayFromThePressedElementIsNoClick) {
  UiWorld ui;
  Heard log;
  Recorded(ui, "a", {0, 0, 100, 100}, log);
  ui.world.input().TouchDown(0, {10, 10});
  ui.world.Step(1);
  EXPECT_TRUE(ui.events->IsPointerOverGameObject(0));
  // The finger leaves the element in a single jump. The pressed element still hears the drag and
  // the release, because it took the press.
  ui.world.input().TouchMove(0, {500, 500});
  ui.world.Step(1);
  ui.world.input().TouchUp(0);
  ui.world.Step(1);
  // It was dragged off, so it hears the drag too, but no click.
  EXPECT_EQ(log, (Heard{"a:enter", "a:down", "a:exit", "a:begin", "a:drag", "a:up", "a:end"}));
}

TEST(EventSystem, NotificationsBubbleToTheNearestParentThatHandlesThem) {
  UiWorld ui;
  Heard log;
  GameObject* card = Recorded(ui, "card", {0, 0, 200, 200}, log);
  ui.Box("label", {10, 10, 50, 20}, card)->AddComponent<Text>();  // takes the hit, handles nothing
  ui.Tap({20, 15});
  EXPECT_EQ(log, (Heard{"card:enter", "card:down", "card:up", "card:click", "card:exit"}));
}

TEST(EventSystem, ADragPastTheThresholdBeginsDragsAndEndsWithoutAClickElsewhere) {
  UiWorld ui;
  Heard log;
  GameObject* list = Recorded(ui, "list", {0, 0, 300, 300}, log);
  // A button inside the draggable list: the drag goes to the list and cancels the button's press.
  auto* button = ui.BoxWith<Button>("item", {0, 0, 100, 100}, list);
  int clicks = 0;
  // The button handles the press itself, so the list around it logs no down or up, only enter,
  // exit and the drag.
  button->onClick.AddListener([&] { ++clicks; });
  ui.world.input().TouchDown(0, {50, 50});
  ui.world.Step(1);
  ui.world.input().TouchMove(0, {54, 50});  // under the threshold
  ui.world.Step(1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "list:begin"), 0);
  // 30 pixels from the press and still inside the button, so only the drag can be the reason that
  // no click follows.
  ui.world.input().TouchMove(0, {50, 80});
  ui.world.Step(1);
  ui.world.input().TouchUp(0);
  ui.world.Step(1);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(log, (Heard{"list:enter", "list:begin", "list:drag", "list:end", "list:exit"}));
}

TEST(EventSystem, TwoFingersPressTwoButtonsIndependently) {
  UiWorld ui;
  auto* left = ui.BoxWith<Button>("left", {0, 0, 100, 100});
  auto* right = ui.BoxWith<Button>("right", {200, 0, 100, 100});
  int l = 0, r = 0;
  left->onClick.AddListener([&] { ++l; });
  right->onClick.AddListener([&] { ++r; });
  ui.world.input().TouchDown(0, {50, 50});
  ui.world.input().TouchDown(1, {250, 50});
  ui.world.Step(1);
  // Lifting the other finger must not release this button; its click comes only when finger 0 goes
  // up.
  EXPECT_EQ(left->currentSelectionState(), SelectionState::Pressed);
  ui.world.input().TouchUp(1);
  ui.world.Step(1);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(l, 0);
  ui.world.input().TouchUp(0);
  ui.world.Step(1);
  EXPECT_EQ(l, 1);
}

TEST(EventSystem, AClickHandlerMayDestroyItsOwnObjectAndOthers) {
  UiWorld ui;
  auto* a = ui.BoxWith<Button>("a", {0, 0, 100, 100});
  // Overlaps the button but has no graphic, so the tap still reaches the button.
  GameObject* other = ui.Box("other", {0, 0, 100, 100});
  // These references turn false once their objects are gone, so the test can ask about them
  // without touching the raw pointers.
  Ref<GameObject> aRef(&a->gameObject()), otherRef(other);
  a->onClick.AddListener([&] {
    DestroyImmediate(other);
    Destroy(&a->gameObject());
  });
  ui.Tap({10, 10});
  EXPECT_FALSE(aRef);
  EXPECT_FALSE(otherRef);
  ui.Tap({10, 10});  // nothing left to hit
}

TEST(EventSystem, PressingElsewhereTakesTheSelectionAway) {
  UiWorld ui;
  auto* b = ui.BoxWith<Button>("b", {0, 0, 100, 100});
  ui.Tap({10, 10});
  // The selection outlasts the tap; it goes only when a press lands elsewhere, even on empty
  // space.
  EXPECT_EQ(ui.events->currentSelectedGameObject(), &b->gameObject());
  ui.Tap({600, 600});
  EXPECT_EQ(ui.events->currentSelectedGameObject(), nullptr);
}

TEST(EventSystem, SwitchingTheEventSystemOffCancelsPressedPointers) {
  UiWorld ui;
  Heard log;
  Recorded(ui, "a", {0, 0, 100, 100}, log);
  ui.world.input().TouchDown(0, {10, 10});
  ui.world.Step(1);
  // Up and exit are delivered within this call, with no frame stepped, and no click is among them.
  ui.events->gameObject().SetActive(false);
  EXPECT_EQ(log, (Heard{"a:enter", "a:down", "a:up", "a:exit"}));
}

// Reports touches as a window backend may: a whole tap inside one frame, or a cancelled finger.
class OneFrameTouches : public EngineSystem {
 public:
  // Hands over the pending touch once and clears it, so the next frame does not report it again.
  void PollInput() override {
    if (pending) Input::Get().SetTouches({*pending});
    pending.reset();
  }
  std::optional<Touch> pending;
};

TEST(EventSystem, AFingerDownAndUpWithinOneFrameClicksAndACancelledOneDoesNot) {
  UiWorld ui;
  OneFrameTouches touches;
  ui.world.engine().AddSystem(&touches);
  auto* b = ui.BoxWith<Button>("b", {0, 0, 100, 100});
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  // The finger is first seen already ended, so press, release and click must all come from this
  // one report.
  touches.pending = Touch{3, {10, 10}, {}, TouchPhase::Ended};
  ui.world.Step(2);
  EXPECT_EQ(clicks, 1);
  ui.world.input().TouchDown(0, {10, 10});
  ui.world.Step(1);
  // Uses the same finger number as the press above, so the cancellation applies to that press.
  touches.pending = Touch{0, {10, 10}, {}, TouchPhase::Canceled};
  ui.world.Step(1);
  EXPECT_EQ(clicks, 1);
  // The cancelled press gives no click, but the button keeps the selection.
  EXPECT_EQ(b->currentSelectionState(), SelectionState::Selected);  // no longer pressed
  ui.world.engine().RemoveSystem(&touches);
}

// A mouse as a window backend reports it when no finger is down.
class ScriptedMouse : public EngineSystem {
 public:
  // Position and button are states and are reported every frame; the wheel is a movement, so it is
  // reported once and reset.
  void PollInput() override {
    Input::Get().SetMouse(position);
    Input::Get().SetMouseButton(0, held);
    if (scroll != 0) Input::Get().AddScroll(scroll);
    scroll = 0;
  }
  // Starts away from every element the test creates, so the first enter comes from a deliberate
  // move.
  Vector2 position{900, 600};
  bool held = false;
  float scroll = 0;
};

TEST(EventSystem, TheMouseHoversClicksAndScrollsWhenNoFingerIsDown) {
  UiWorld ui;
  ScriptedMouse mouse;
  ui.world.engine().AddSystem(&mouse);
  Heard log;
  Recorded(ui, "a", {0, 0, 100, 100}, log);
  ui.world.Step(1);
  mouse.position = {10, 10};
  ui.world.Step(1);
  // The mouse goes by pointer number -1, apart from the fingers.
  EXPECT_TRUE(ui.events->IsPointerOverGameObject(-1));
  mouse.held = true;
  ui.world.Step(1);
  mouse.held = false;
  ui.world.Step(1);
  // Unlike a finger, the mouse stays over the element after the button is released, so the exit
  // comes only with this move.
  mouse.position = {500, 500};
  ui.world.Step(1);
  EXPECT_EQ(log, (Heard{"a:enter", "a:down", "a:up", "a:click", "a:exit"}));

  auto* scroll = ui.BoxWith<ScrollRect>("scroll", {600, 0, 200, 200});
  GameObject* content = CreateUIObject("content", &scroll->gameObject());
  auto& rt = RectOf(*content);
  rt.anchorMin = rt.anchorMax = rt.pivot = {0, 1};
  rt.sizeDelta = {200, 1000};
  scroll->content = &rt;
  scroll->horizontal = false;
  scroll->movementType = MovementType::Clamped;
  // The wheel acts on what lies under the pointer, so the mouse has to be over the view first.
  mouse.position = {650, 50};
  mouse.scroll = -2;  // wheel down: further down the list
  ui.world.Step(1);
  // The content's top starts at the view's top edge, 200, and rises by the sensitivity for each
  // notch.
  EXPECT_NEAR(rt.screenRect().yMax(), 200 + 2 * scroll->scrollSensitivity, 1e-3f);
  ui.world.engine().RemoveSystem(&mouse);
}

}  // namespace
}  // namespace kestrova::ui
