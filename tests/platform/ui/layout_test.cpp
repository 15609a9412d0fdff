/*
 * Checks the arithmetic behind placement: canvas scale, anchored rectangles, group state, text
 * fitting and image sizes. Rectangles are worked out from the parent's rectangle and the canvas
 * scale when they are read, so the tests set fields and compare straight away. Unless a test sets
 * its own screen size, the screen is 1280 by 720. Canvas units differ from pixels wherever a
 * reference resolution of 640 by 360 is used, where one unit is two pixels.
 */
#include <gtest/gtest.h>

#include "tests/platform/ui/ui_fixture.h"

namespace kestrova::ui {
namespace {

using testing::UiWorld;

// Compares each side with a small tolerance, because scaling and anchoring leave rounding errors
// that an exact comparison would reject.
void ExpectRect(Rect actual, Rect expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.width, expected.width, 1e-3f);
  EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

TEST(CanvasScale, ScaleWithScreenSizeFollowsWidthHeightOrABlend) {
  struct Case {
    int w, h;
    // 0 follows the width and 1 the height. In between the blend is geometric: with ratios 2 and
    // 1, a match of 0.5 gives the square root of 2, not 1.5.
    float match, expected;
  } cases[] = {
      {1280, 720, 0, 1},
      {2560, 1440, 0, 2},
      {2560, 720, 0, 2},
      {2560, 720, 1, 1},
      {2560, 720, 0.5f, std::sqrt(2.0f)},
      {640, 720, 0, 0.5f},
      {1280, 360, 1, 0.5f},
  };
  for (const Case& c : cases) {
    kestrova::testing::TestWorld world;
    // Built on a plain TestWorld so that the screen size is in force before the canvas is created.
    world.input().SetScreen(c.w, c.h);
    world.Step(1);
    Canvas* canvas = CreateCanvas();
    canvas->referenceResolution = {1280, 720};
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->ComputedScaleFactor(), c.expected, 1e-4f) << c.w << "x" << c.h << " match " << c.match;
    // The canvas covers the screen whatever its scale.
    ExpectRect(RectOf(canvas->gameObject()).screenRect(), {0, 0, float(c.w), float(c.h)});
  }
}

TEST(RectTransformLayout, AnchorsPivotOffsetAndSizePlaceTheRectangle) {
  // The parent is the whole 1280 by 720 canvas. The centred case starts at 640 - 50 = 590 and 360
  // - 25 = 335. With the pivot at the top right corner, x is 1280 - 10 - 100 = 1170.
  struct Case {
    const char* what;
    // Size is added to the span between the anchors. Where they coincide it is the full size;
    // where they are apart a negative value leaves margins, as in 1280 - 20 = 1260.
    Vector2 anchorMin, anchorMax, pivot, anchored, size;
    Rect expected;
  } cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {590, 335, 100, 50}},
      {"bottom left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
      {"top right, pivot at its corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1170, 660, 100, 50}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 1260, 680}},
      {"stretched across the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 80}, {0, 5, 1280, 80}},
  };
  for (const Case& c : cases) {
    UiWorld ui;
    GameObject* go = CreateUIObject("r", &ui.canvas->gameObject());
    auto& rt = RectOf(*go);
    rt.anchorMin = c.anchorMin, rt.anchorMax = c.anchorMax, rt.pivot = c.pivot;
    rt.anchoredPosition = c.anchored, rt.sizeDelta = c.size;
    SCOPED_TRACE(c.what);
    ExpectRect(rt.screenRect(), c.expected);
  }
}

TEST(RectTransformLayout, ChildrenFollowTheParentsRectangleScaleAndCanvasScale) {
  UiWorld ui;
  ui.canvas->scaleMode = ScaleMode::ScaleWithScreenSize;
  ui.canvas->referenceResolution = {640, 360};  // two pixels per unit on 1280x720
  GameObject* panel = ui.Box("panel", {10, 10, 100, 100});
  GameObject* child = CreateUIObject("child", panel);
  RectOf(*child).Stretch();
  ExpectRect(RectOf(*child).screenRect(), {20, 20, 200, 200});
  // Scaling about the lower left corner leaves that corner at (20, 20) and halves the sides from
  // 200 to 100 pixels.
  panel->transform().SetLocalScale({0.5f, 0.5f, 1});  // about the panel's pivot (its corner)
  ExpectRect(RectOf(*child).screenRect(), {20, 20, 100, 100});
}

TEST(RectTransformLayout, ScreenPositionMovesThePivotThroughAnchoredPosition) {
  UiWorld ui;
  ui.canvas->scaleMode = ScaleMode::ScaleWithScreenSize;
  ui.canvas->referenceResolution = {640, 360};
  GameObject* wheel = ui.Box("wheel", {0, 0, 50, 50});
  auto& rt = RectOf(*wheel);
  rt.pivot = {0.5f, 0.5f};
  rt.SetScreenPosition({320, 180});
  EXPECT_NEAR(rt.screenPosition().x, 320, 1e-3f);
  EXPECT_NEAR(rt.screenPosition().y, 180, 1e-3f);
  EXPECT_NEAR(rt.anchoredPosition.x, 160, 1e-3f);  // canvas units, half the pixels
  // Measured from the pivot in canvas units: 50 pixels to the right of it are 25 units.
  Vector2 local = rt.ScreenToLocalPoint({370, 180});
  EXPECT_NEAR(local.x, 25, 1e-3f);
  EXPECT_NEAR(local.y, 0, 1e-3f);
}

TEST(RectTransformLayout, SetSizeWithCurrentAnchorsKeepsTheAnchorsSpan) {
  UiWorld ui;
  GameObject* bar = CreateUIObject("bar", &ui.canvas->gameObject());
  auto& rt = RectOf(*bar);
  rt.anchorMin = {0.25f, 0.5f}, rt.anchorMax = {0.75f, 0.5f};
  rt.SetSizeWithCurrentAnchors(Axis::Horizontal, 100);
  EXPECT_NEAR(rt.size().x, 100, 1e-3f);
  // The anchors span half of 1280, which is 640, so a width of 100 needs a sizeDelta of -540.
  EXPECT_NEAR(rt.sizeDelta.x, 100 - 640, 1e-3f);
}

TEST(CanvasGroups, AlphaMultipliesAndFlagsCombineUnlessParentsAreIgnored) {
  UiWorld ui;
  GameObject* outer = ui.Box("outer", {0, 0, 10, 10});
  GameObject* inner = ui.Box("inner", {0, 0, 10, 10}, outer);
  GameObject* leaf = ui.Box("leaf", {0, 0, 10, 10}, inner);
  auto* a = outer->AddComponent<CanvasGroup>();
  auto* b = inner->AddComponent<CanvasGroup>();
  a->alpha = 0.5f, b->alpha = 0.5f;
  a->interactable = false;
  // The leaf has no group of its own and takes the combined state of those above it: alpha is 0.5
  // * 0.5, and one group that is not interactable is enough to switch the flag off.
  GroupState s = GroupStateAt(*leaf);
  EXPECT_FLOAT_EQ(s.alpha, 0.25f);
  EXPECT_FALSE(s.interactable);
  EXPECT_TRUE(s.blocksRaycasts);
  // The walk upwards now stops at the inner group, so the outer one's alpha and flag no longer
  // count.
  b->ignoreParentGroups = true;
  s = GroupStateAt(*leaf);
  EXPECT_FLOAT_EQ(s.alpha, 0.5f);
  EXPECT_TRUE(s.interactable);
}

TEST(TextMeasure, BestFitTakesTheLargestSizeThatFitsWithThePluggedMeasure) {
  UiWorld ui;
  // Each character is as wide as the font size, each line as high.
  Text::SetMeasureFunction([](std::string_view text, int size, FontStyle) {
    return Vector2{float(Utf8Length(text)) * size, float(size)};
  });
  Text* t = ui.Box("label", {0, 0, 100, 30})->AddComponent<Text>();
  t->text = "abcd";
  t->fontSize = 14;
  EXPECT_EQ(t->DisplayFontSize(), 14);
  t->resizeTextForBestFit = true;
  t->resizeTextMinSize = 5, t->resizeTextMaxSize = 60;
  // Four characters at size 25 fill the width of 100 exactly, and 25 also fits the height of 30;
  // size 26 would need 104.
  EXPECT_EQ(t->DisplayFontSize(), 25);
  t->text = "abcdéfghijklmnopqrstuvwxyz";  // too long even at the minimum
  EXPECT_EQ(t->DisplayFontSize(), 5);
  // The preferred width uses the font size of 14, not the fitted size, and counts the accented
  // letter once.
  EXPECT_FLOAT_EQ(t->preferredWidth(), 26 * 14);
  // The measure function is shared by all texts, so it is cleared here to keep it from reaching
  // later tests.
  Text::SetMeasureFunction({});
}

TEST(ImageLayout, NativeSizeAndPreserveAspectFollowTheSprite) {
  UiWorld ui;
  Image* img = ui.Box("icon", {0, 0, 10, 10})->AddComponent<Image>();
  auto sprite = std::make_shared<Sprite>();
  sprite->size = {64, 32};
  img->sprite = sprite;
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform().size(), (Vector2{64, 32}));
  img->preserveAspect = true;
  Rect r = img->DrawRect({0, 0, 100, 100});
  // The sprite is twice as wide as high, so it fills the width of 100 with a height of 50, centred
  // with 25 left above and below.
  ExpectRect(r, {0, 25, 100, 50});
  img->SetFillAmount(1.5f);
  EXPECT_FLOAT_EQ(img->fillAmount(), 1);
  img->SetFillAmount(-1);
  EXPECT_FLOAT_EQ(img->fillAmount(), 0);
}

}  // namespace
}  // namespace kestrova::ui
