/*
 * Checks the flat list that CollectDrawList builds from the canvases and their object trees: the
 * order of its items, their final colours, their clip rectangles and their placement on screen.
 * Parents come before their children, so later items lie on top. The list is collected straight
 * after the objects are changed, without stepping a frame, so it has to reflect their state at the
 * time of the call.
 */
#include <gtest/gtest.h>

#include "tests/platform/ui/ui_fixture.h"

namespace kestrova::ui {
namespace {

using testing::UiWorld;

// Reduces the items to the names of their objects, so that a test can compare the whole order in
// one go.
std::vector<std::string> Names(const std::vector<DrawItem>& items) {
  std::vector<std::string> out;
  for (const DrawItem& d : items) out.push_back(d.graphic->gameObject().name);
  return out;
}

TEST(DrawList, CanvasesInSortingOrderThenTreeOrderBySiblingIndex) {
  UiWorld ui;
  // This canvas gets its image before the other one gets any, yet must come last because of its
  // higher sorting order.
  Canvas* top = CreateCanvas("Top", 1);
  ui.Box("top", {0, 0, 10, 10}, &top->gameObject())->AddComponent<Image>();
  GameObject* panel = ui.Box("panel", {0, 0, 100, 100});
  panel->AddComponent<Image>();
  ui.Box("a", {0, 0, 10, 10}, panel)->AddComponent<Text>();
  GameObject* b = ui.Box("b", {0, 0, 10, 10}, panel);
  b->AddComponent<RawImage>();
  ui.Box("after", {0, 0, 10, 10})->AddComponent<Image>();
  EXPECT_EQ(Names(CollectDrawList()), (std::vector<std::string>{"panel", "a", "b", "after", "top"}));
  // Moving b changes its place among its siblings only; the panel, as their parent, still comes
  // before both.
  b->transform().SetAsFirstSibling();
  top->sortingOrder = -1;
  EXPECT_EQ(Names(CollectDrawList()), (std::vector<std::string>{"top", "panel", "b", "a", "after"}));
  EXPECT_EQ(CollectDrawList()[2].kind, GraphicKind::RawImage);
}

TEST(DrawList, ColoursCarryTheTintAndTheGroupsAlphaAndInvisibleOnesAreLeftOut) {
  UiWorld ui;
  GameObject* panel = ui.Box("panel", {0, 0, 100, 100});
  panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Image* img = ui.Box("img", {0, 0, 10, 10}, panel)->AddComponent<Image>();
  img->color = {1, 0, 0, 0.8f};
  // Tint and group alpha multiply into the colour: red is 1 * 0.5 = 0.5 and alpha is 0.8 * 1 * 0.5
  // = 0.4.
  img->SetTint({0.5f, 1, 1, 1});
  Image* hidden = ui.Box("hidden", {0, 0, 10, 10}, panel)->AddComponent<Image>();
  hidden->color = Color::clear();
  auto items = CollectDrawList();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_FLOAT_EQ(items[0].color.r, 0.5f);
  EXPECT_FLOAT_EQ(items[0].color.a, 0.4f);
}

TEST(DrawList, MasksGiveTheirChildrenAClipRectangleAndInactiveBranchesAreSkipped) {
  UiWorld ui;
  GameObject* view = ui.Box("view", {100, 100, 200, 200});
  view->AddComponent<RectMask2D>();
  view->AddComponent<Image>();
  // Placed relative to the view, so it starts at 150 on screen. It lies wholly inside the view,
  // and the intersection of both masks is its own rectangle.
  GameObject* inner = ui.Box("inner", {50, 50, 100, 100}, view);
  inner->AddComponent<RectMask2D>();
  // Wider than both masks. Its screen rectangle stays 400 wide, since clipping is reported beside
  // it and does not shrink it.
  ui.Box("item", {0, 0, 400, 20}, inner)->AddComponent<Text>();
  GameObject* off = ui.Box("off", {0, 0, 10, 10}, view);
  off->AddComponent<Image>();
  off->SetActive(false);
  auto items = CollectDrawList();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(items[0].clipped);  // a mask clips its children, not itself
  EXPECT_TRUE(items[1].clipped);
  EXPECT_EQ(items[1].clipRect, (Rect{150, 150, 100, 100}));  // both masks intersected
  EXPECT_EQ(items[1].screenRect, (Rect{150, 150, 400, 20}));
}

TEST(DrawList, ScaleAndRotationReachTheFrontEnd) {
  UiWorld ui;
  ui.canvas->scaleMode = ScaleMode::ScaleWithScreenSize;
  // Half of the 1280 by 720 screen, so each canvas unit covers two pixels.
  ui.canvas->referenceResolution = {640, 360};
  GameObject* arrow = ui.Box("arrow", {10, 10, 20, 20});
  arrow->AddComponent<Image>();
  arrow->transform().SetLocalEulerAngles({0, 0, 90});
  auto items = CollectDrawList();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_NEAR(items[0].rotation, 90, 1e-3f);
  EXPECT_EQ(items[0].scale, (Vector2{2, 2}));
  // The rectangle is scaled but not turned; the rotation is handed over separately.
  EXPECT_EQ(items[0].screenRect, (Rect{20, 20, 40, 40}));
}

}  // namespace
}  // namespace kestrova::ui
