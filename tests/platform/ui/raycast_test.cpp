#include <gtest/gtest.h>

#include "tests/platform/ui/ui_fixture.h"

namespace kestrova::ui {
namespace {

using testing::UiWorld;

std::string TopName(Vector2 p) {
  auto hits = RaycastAll(p);
  return hits.empty() ? "" : hits.front().gameObject->name;
}

TEST(Raycast, TheLastDrawnSiblingIsHitFirstAndSiblingOrderCanChangeIt) {
  UiWorld ui;
  ui.Box("back", {0, 0, 200, 200})->AddComponent<Image>();
  GameObject* front = ui.Box("front", {50, 50, 100, 100});
  front->AddComponent<Image>();
  auto hits = RaycastAll({60, 60});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject->name, "front");
  EXPECT_EQ(hits[1].gameObject->name, "back");
  EXPECT_EQ(TopName({10, 10}), "back");
  front->transform().SetAsFirstSibling();
  EXPECT_EQ(TopName({60, 60}), "back");
}

TEST(Raycast, AHigherSortingOrderCanvasIsHitBeforeALowerOneWhateverTheirCreation) {
  UiWorld ui;
  ui.Box("low", {0, 0, 100, 100})->AddComponent<Image>();
  Canvas* overlay = CreateCanvas("Overlay", 5);
  overlay->scaleMode = ScaleMode::ConstantPixelSize;
  ui.Box("high", {0, 0, 100, 100}, &overlay->gameObject())->AddComponent<Image>();
  ui.canvas->sortingOrder = 10;
  EXPECT_EQ(TopName({50, 50}), "low");
  ui.canvas->sortingOrder = 0;
  EXPECT_EQ(TopName({50, 50}), "high");
}

TEST(Raycast, ElementsThatDoNotTakeHitsAreSkipped) {
  struct Case {
    const char* what;
    std::function<void(GameObject& top, Image& img)> change;
  } cases[] = {
      {"raycast target off", [](GameObject&, Image& img) { img.raycastTarget = false; }},
      {"graphic disabled", [](GameObject&, Image& img) { img.SetEnabled(false); }},
      {"object inactive", [](GameObject& top, Image&) { top.SetActive(false); }},
      {"group does not block",
       [](GameObject& top, Image&) { top.AddComponent<CanvasGroup>()->blocksRaycasts = false; }},
      {"clipped away by a mask",
       [](GameObject& top, Image&) {
         GameObject* parent = &top.transform().parent()->gameObject();
         parent->AddComponent<RectMask2D>();
       }},
  };
  for (const Case& c : cases) {
    UiWorld ui;
    ui.Box("bottom", {0, 0, 300, 300})->AddComponent<Image>();
    GameObject* holder = ui.Box("holder", {0, 0, 100, 100});
    GameObject* top = ui.Box("top", {150, 150, 100, 100}, holder);  // outside the holder's own rectangle
    Image* img = top->AddComponent<Image>();
    ASSERT_EQ(TopName({160, 160}), "top") << c.what;
    c.change(*top, *img);
    EXPECT_EQ(TopName({160, 160}), "bottom") << c.what;
  }
}

TEST(Raycast, AFullyTransparentImageStillTakesHits) {
  UiWorld ui;
  Image* fade = ui.Box("fade", {0, 0, 1280, 720})->AddComponent<Image>();
  fade->color = Color::clear();
  EXPECT_TRUE(IsPointerOverUI({640, 360}));
  fade->gameObject().SetActive(false);
  EXPECT_FALSE(IsPointerOverUI({640, 360}));
}

TEST(Raycast, ASwitchedOffCanvasTakesNoHitsAndNeitherDoesItsSubtree) {
  UiWorld ui;
  GameObject* screen = ui.Box("screen", {0, 0, 100, 100});
  auto* nested = screen->AddComponent<Canvas>();
  ui.Box("button", {0, 0, 50, 50}, screen)->AddComponent<Image>();
  EXPECT_EQ(TopName({10, 10}), "button");
  nested->SetEnabled(false);
  EXPECT_EQ(TopName({10, 10}), "");
  nested->SetEnabled(true);
  ui.canvas->SetEnabled(false);
  EXPECT_EQ(TopName({10, 10}), "");
}

TEST(Raycast, PointsOutsideEveryRectangleHitNothing) {
  UiWorld ui;
  ui.Box("a", {100, 100, 10, 10})->AddComponent<Image>();
  EXPECT_TRUE(RaycastAll({99, 105}).empty());
  EXPECT_TRUE(RaycastAll({110, 105}).empty());  // the right edge belongs to the next pixel
  EXPECT_EQ(RaycastAll({100, 100}).size(), 1u);
}

// A 200x40 bar centred on (400, 300), turned about its centre; `parentTurn` puts it under a
// holder turned by that much, whose angle adds to the bar's as it does when drawn.
TEST(Raycast, ATurnedElementIsHitOnlyInsideItsTurnedRectangle) {
  struct Case {
    float turn, parentTurn;
    Vector2 point;
    bool hit;
  } cases[] = {
      {0, 0, {480, 300}, true},    // along the unturned bar
      {0, 0, {400, 370}, false},   // above it
      {90, 0, {480, 300}, false},  // the bar now stands upright: its old span is empty
      {90, 0, {400, 370}, true},   // and its new span is hit
      {90, 0, {419, 300}, true},   // just inside the upright bar's narrow side
      {90, 0, {425, 300}, false},  // just outside it
      {45, 0, {460, 360}, true},   // on the rising diagonal
      {45, 0, {460, 240}, false},  // inside the bounding box of the turned bar, off the bar
      {-45, 0, {460, 240}, true},  // the falling diagonal
      {180, 0, {320, 300}, true},  // a half turn covers the same rectangle
      {45, 45, {400, 370}, true},  // holder and bar turns add up to upright
      {45, 45, {480, 300}, false},
  };
  for (const Case& c : cases) {
    UiWorld ui;
    GameObject* holder = ui.Box("holder", {0, 0, 1280, 720});
    holder->transform().SetLocalEulerAngles({0, 0, c.parentTurn});
    GameObject* bar = CreateUIObject("bar", holder);
    auto& rt = RectOf(*bar);
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.anchoredPosition = {400, 300};
    rt.sizeDelta = {200, 40};
    bar->AddComponent<Image>();
    bar->transform().SetLocalEulerAngles({0, 0, c.turn});
    EXPECT_EQ(TopName(c.point) == "bar", c.hit)
        << "turn " << c.turn << " under " << c.parentTurn << " at " << c.point.x << "," << c.point.y;
  }
}

}  // namespace
}  // namespace kestrova::ui
