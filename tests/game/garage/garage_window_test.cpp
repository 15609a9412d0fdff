#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "game/garage/challenge_selection_panel.h"
#include "game/garage/color_picker.h"
#include "game/garage/sliding_panel.h"
#include "platform/device.h"
#include "platform/native_services.h"
#include "platform/native_services/desktop_share_sheet.h"
#include "platform/rendering.h"
#include "tests/game/garage/garage_fixture.h"
#include "tests/support/test_window.h"

namespace kestrova::testing {
namespace {

// The garage in a 1280x720 window under the test X server. Pictures are kept in the build
// folder (garage_window_*.png) for a look.
class GarageWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("KESTROVA_TEST_DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no test display (KESTROVA_TEST_DISPLAY is unset)";
    setenv("DISPLAY", display, 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    game = std::make_unique<GarageGame>(GarageOptions{.prefill =
                                                          [](PreferenceStore& prefs) {
                                                            prefs.SetString("PrivacyOK", "true");
                                                            prefs.SetString("ChallengeShown", "true");
                                                            prefs.SetInt("Points", 300);
                                                          },
                                                      .load = false});
    game->world().input().SetScreen(1280, 720);
    Input::Get().SetScreen(1280, 720);
    ASSERT_TRUE(screen.Open());
    game->world().engine().AddSystem(screen.renderer.get());
    game->LoadGarage();
  }

  void TearDown() override {
    if (screen.renderer && game) game->world().engine().RemoveSystem(screen.renderer.get());
    game.reset();
    screen.Close();
  }

  Image Shot(const std::string& name) {
    game->world().Step(1);
    Image frame = screen.renderer->ReadScreen();
    WritePng("garage_window_" + name + ".png", frame);
    return frame;
  }

  // Screen point (origin bottom left) to a pixel of the picture (rows top down).
  static Color At(const Image& image, Vector2 screen) {
    return image.At(static_cast<int>(screen.x), image.height - 1 - static_cast<int>(screen.y));
  }
  static Vector2 CentreOf(const ui::Graphic& graphic) { return graphic.rectTransform().screenRect().center(); }

  std::unique_ptr<GarageGame> game;
  testing::TestWindow screen;
};

TEST_F(GarageWindow, ThreeCarsTheColoursPanelAndTheChallengeCards) {
  // The entrance view: all three cars of a new garage on screen, each drawn over the floor.
  Camera* camera = Camera::main();
  game->orbit().SetEnabled(false);
  camera->transform().SetPosition({0, 6, -19});
  camera->transform().SetRotation(Quaternion::LookRotation(Vector3{0, 0.4f, 0} - Vector3{0, 6, -19}));
  game->screen().ShowCarPanels(false);
  game->world().Step(1);
  Image hall = Shot("cars");
  ASSERT_EQ(game->gm().ownedCars.size(), 3u);
  for (const Ref<CarCusto>& car : game->gm().ownedCars) {
    Vector3 p = camera->WorldToScreenPoint(car->transform().position() + Vector3{0, 0.7f, 0});
    ASSERT_GT(p.z, 0);
    ASSERT_TRUE(p.x > 0 && p.x < 1280 && p.y > 0 && p.y < 720) << car->gameObject().name;
    Color body = At(hall, {p.x, p.y});
    Color floor = At(hall, {p.x, p.y - 90});
    EXPECT_GT(std::abs(body.r - floor.r) + std::abs(body.g - floor.g) + std::abs(body.b - floor.b), 0.08f)
        << car->gameObject().name;
  }

  // Back on the selected car with the colours panel open: each open swatch shows its paint.
  game->carousel().SetCameraTarget(0.0f);
  game->SettleCamera();
  game->screen().ShowCarPanels(true);
  auto* slide = game->screen().colorsPanel->GetComponentInChildren<SlidingPanel>();
  slide->OpenPanel();
  game->world().StepSeconds(0.6f);
  Image colours = Shot("colours");
  CarCusto& car = *game->gm().SelectedCar();
  int checked = 0;
  for (ColorPicker* picker : GameObject::FindObjectsOfType<ColorPicker>()) {
    if (picker->locked->activeSelf() || !picker->color->enabled()) continue;
    Color shown = At(colours, CentreOf(*picker->color) + Vector2{-6, -6});
    Color paint = car.carDefRef->carPaints[picker->colorIndex].uiColor;
    EXPECT_NEAR(shown.r, paint.r, 0.12f) << picker->colorIndex;
    EXPECT_NEAR(shown.g, paint.g, 0.12f) << picker->colorIndex;
    EXPECT_NEAR(shown.b, paint.b, 0.12f) << picker->colorIndex;
    ++checked;
  }
  EXPECT_EQ(checked, 5);  // 300 points open five paints

  // The challenge cards: open cards are drawn brighter than locked ones.
  game->screen().OpenChallengeSelection();
  game->world().Step(2);
  Image cards = Shot("challenges");
  auto& panel = *game->screen().challengeSelecPanel->GetComponentInChildren<ChallengeSelectionPanel>();
  auto brightness = [&](int i) {
    Color c = At(cards, CentreOf(*panel.challengeButtons[i]->challName) + Vector2{-40, 0});
    return c.r + c.g + c.b;
  };
  EXPECT_GT(brightness(0), brightness(1) + 0.05f);
  EXPECT_GT(brightness(3), brightness(4) + 0.05f);
}

// Share: the white flash, a screenshot of the screen, and the picture and text saved by the
// desktop share sheet; the completion tells the truth.
TEST_F(GarageWindow, SharingSavesTheScreenshot) {
  const std::filesystem::path folder = std::filesystem::path(Application::persistentDataPath()) / "Shared";
  DesktopShareSheet sheet({.folder = folder.string(), .openFolder = false, .baseName = "Garage"});
  NativeServices services;
  services.shareSheet = &sheet;
  NativeServices::Install(services);
  game->screen().ScreenshotAndShare();
  ASSERT_TRUE(game->world().StepUntil(
      [&] { return game->world().log().Contains("Finished sharing screenshot with result"); }, 400));
  EXPECT_TRUE(game->world().log().Contains("Finished sharing screenshot with result Shared"));
  Image saved = ReadPng((folder / "Garage.png").string());
  EXPECT_EQ(saved.width, 1280);
  EXPECT_EQ(saved.height, 720);
  EXPECT_TRUE(std::filesystem::exists(folder / "Garage.txt"));
  NativeServices::Install({});
}

}  // namespace
}  // namespace kestrova::testing
