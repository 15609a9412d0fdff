#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "game/driving/player_car_controller.h"
#include "game/driving/ui_dashboard_display.h"
#include "game/streaming/loading.h"
#include "platform/rendering.h"
#include "tests/scenarios/race_scenario_fixture.h"
#include "tests/support/test_window.h"

namespace kestrova::testing {
namespace {

// A race in a 1280x720 window under the test X server. The renderer joins the engine only for
// the pictures, so that the race between them runs at headless speed. Pictures are kept in the
// build folder (race_window_*.png) for a look.
class RaceWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("KESTROVA_TEST_DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no test display (KESTROVA_TEST_DISPLAY is unset)";
    setenv("DISPLAY", display, 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    game = std::make_unique<RaceScenario>();
    game->world().input().SetScreen(1280, 720);
    Input::Get().SetScreen(1280, 720);
    ASSERT_TRUE(screen.Open());
  }

  void TearDown() override {
    if (screen.renderer && game && attached) game->world().engine().RemoveSystem(screen.renderer.get());
    game.reset();
    screen.Close();
  }

  void Attach(bool on) {
    if (on == attached) return;
    if (on)
      game->world().engine().AddSystem(screen.renderer.get());
    else
      game->world().engine().RemoveSystem(screen.renderer.get());
    attached = on;
  }

  Image Shot(const std::string& name, int frames = 2) {
    Attach(true);
    game->Step(frames);
    Image frame = screen.renderer->ReadScreen();
    WritePng("race_window_" + name + ".png", frame);
    Attach(false);
    return frame;
  }

  // Screen point (origin bottom left) to a pixel of the picture (rows top down).
  static Color At(const Image& image, Vector2 screen) {
    return image.At(static_cast<int>(screen.x), image.height - 1 - static_cast<int>(screen.y));
  }
  // How much the pixels of a screen rectangle differ from their mean: a picture, not a fill.
  static float Spread(const Image& image, Rect r) {
    double sum = 0, sq = 0;
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); y += 3)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); x += 3) {
        Color c = At(image, {static_cast<float>(x), static_cast<float>(y)});
        double v = (c.r + c.g + c.b) / 3.0;
        sum += v, sq += v * v, ++n;
      }
    double mean = sum / n;
    return static_cast<float>(std::sqrt(std::max(0.0, sq / n - mean * mean)));
  }
  static Rect ScreenRectOf(const Component& c) { return ui::RectOf(c.gameObject()).screenRect(); }
  static bool Bright(Color c) { return c.r + c.g + c.b > 2.2f; }
  static bool AnyBright(const Image& image, Rect r) {
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
        if (Bright(At(image, {static_cast<float>(x), static_cast<float>(y)}))) return true;
    return false;
  }

  std::unique_ptr<RaceScenario> game;
  testing::TestWindow screen;
  bool attached = false;
};

TEST_F(RaceWindow, LoadingScreenDriveHudAndResultsWithTheFinishPhoto) {
  game->Start("Q17_Circuit_TopSpeed");
  // Before the prompt, which the scenario's script taps at once.
  ASSERT_TRUE(game->world().StepUntil([] { return Loading::instance() && Loading::instance()->timeInLoading > 4; },
                                      2000, 0.02f));
  Loading& loading = *Loading::instance();
  Image screen = Shot("loading");
  EXPECT_TRUE(AnyBright(screen, ScreenRectOf(*loading.progressLabel))) << "the progress";
  EXPECT_TRUE(AnyBright(screen, ScreenRectOf(*loading.challengeName))) << "the challenge name";
  EXPECT_GT(Spread(screen, ScreenRectOf(*loading.minimap)), 0.05f) << "the variant's minimap";
  ASSERT_TRUE(game->RunUntil(RaceSequence::DRIVE, 30));
  game->Step(400);
  Image drive = Shot("hud");
  UIDashboardDisplay& hud = *UIDashboardDisplay::Find();
  EXPECT_TRUE(AnyBright(drive, ScreenRectOf(*hud.KMHLabel[0]))) << "the speed digits";
  EXPECT_TRUE(AnyBright(drive, ScreenRectOf(*hud.firstLine->Info))) << "the speed line";
  EXPECT_GT(Spread(drive, {440, 300, 400, 300}), 0.02f) << "the track behind the HUD";

  // The finish camera draws its photo in the frames the run ends: draw those frames too.
  PlayerCarController& player = *game->launch().playerCar->GetComponent<PlayerCarController>();
  for (int i = 0; i < 30000 && game->race()->current() != RaceSequence::RESULTS; ++i) {
    const float toEnd = std::abs(player.endPlane.GetDistanceToPoint(player.transform().position()));
    Attach(toEnd < 40);
    game->Step();
  }
  ASSERT_EQ(game->race()->current(), RaceSequence::RESULTS);
  Image results = Shot("results", 150);
  EXPECT_TRUE(hud.PhotoFinish->gameObject().activeInHierarchy());
  EXPECT_GT(Spread(results, ScreenRectOf(*hud.PhotoFinish)), 0.03f) << "the finish photo";
  // The score is drawn in the colour of the outcome (green when the target is beaten): look for
  // text against the panel rather than for white.
  EXPECT_GT(Spread(results, ScreenRectOf(*hud.resultsPanel->scoreText)), 0.05f) << "the score";
}

}  // namespace
}  // namespace kestrova::testing
