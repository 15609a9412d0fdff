// Every screen of a session, from the welcome pop-up to the race's results, drawn at each
// interface size in each window: nothing shown may reach beyond the window.
#include <gtest/gtest.h>

#include <sstream>

#include "game/core/scene_names.h"
#include "game/core/template_catalog.h"
#include "game/driving/ui_dashboard_display.h"
#include "game/garage/garage_keys.h"
#include "game/garage/popup_controller.h"
#include "game/garage/sliding_panel.h"
#include "game/race/race_launch.h"
#include "game/race/race_sequence_manager.h"
#include "game/scenes/race/race_session.h"
#include "game/startup/splash_screen.h"
#include "game/startup/startup_popups.h"
#include "game/streaming/loading.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "platform/ui/canvas_walk.h"
#include "tests/game/garage/garage_fixture.h"

namespace kestrova::testing {
namespace {

struct Window {
  int width, height;
};
// Two 16:9 windows and one 4:3, so both scale and shape vary; with three interface sizes each
// screen is measured nine times.
constexpr Window kWindows[] = {{1280, 720}, {1920, 1080}, {1024, 768}};
constexpr float kSizes[] = {0.8f, 1.0f, 1.5f};

// The shown elements that stick out of the window, one line each.
std::string Outside(const Window& w) {
  std::stringstream out;
  for (const ui::DrawItem& item : ui::CollectDrawList()) {
    // Elements too faint to see and texts without characters may lie anywhere.
    if (item.color.a <= 0.01f) continue;
    if (item.kind == ui::GraphicKind::Text && static_cast<const ui::Text*>(item.graphic)->text.empty()) continue;
    // A clipped element counts only by its visible part, so a list row scrolled out of view leaves
    // an empty rectangle and is skipped below.
    Rect r = item.clipped ? ui::detail::Intersect(item.screenRect, item.clipRect) : item.screenRect;
    if (r.width <= 0 || r.height <= 0) continue;
    // Half a pixel is allowed for rounding: in a window 1280 wide a right edge at 1280.5 passes
    // and one at 1281 is reported.
    constexpr float kSlack = 0.5f;
    if (r.xMin() >= -kSlack && r.yMin() >= -kSlack && r.xMax() <= w.width + kSlack && r.yMax() <= w.height + kSlack)
      continue;
    const GameObject& go = item.graphic->gameObject();
    std::string path = go.name;
    // Parents are put in front on the way up, so the path reads from the root down to the element.
    for (Transform* p = go.transform().parent(); p; p = p->parent()) path = p->gameObject().name + "/" + path;
    out << "  " << path << " at " << r.x << "," << r.y << " size " << r.width << "x" << r.height << "\n";
  }
  return out.str();
}

void ExpectInsideEveryWindow(TestWorld& world, const std::string& screen) {
  for (const Window& w : kWindows)
    for (float size : kSizes) {
      world.input().SetScreen(w.width, w.height);
      ui::Canvas::SetInterfaceScale(size);
      // The new size reaches the layout only as frames run, so the draw list is read after
      // stepping.
      world.Step(2);
      std::string outside = Outside(w);
      EXPECT_EQ(outside, "") << screen << " in " << w.width << "x" << w.height << " at " << size * 100 << " %";
    }
  // The interface scale is static and would carry over into later screens and tests, so it goes
  // back to 1 along with the 1280x720 window.
  ui::Canvas::SetInterfaceScale(1);
  world.input().SetScreen(1280, 720);
  world.Step(2);
}

// Switches a page on directly, without the buttons that lead to it, and hides it again so that it
// is not measured with the next screen. A missing page fails the test, but the assertion returns
// only from this helper, so the remaining screens are still checked.
template <class F>
void Shown(TestWorld& world, const Ref<GameObject>& page, const std::string& name, F&& check) {
  ASSERT_TRUE(page) << name;
  page->SetActive(true);
  check(world, name);
  page->SetActive(false);
  world.Step();
}

TEST(ScreensFit, EveryScreenStaysInsideTheWindowAtEveryInterfaceSize) {
  GarageGame game(ReadyToRace());
  // Declared after the game, so it is destroyed first, while the engine it was given still exists.
  PhysicsWorld physics(game.world().engine());
  game.LoadGarage();
  TestWorld& world = game.world();
  GarageUIManager& screen = game.screen();
  ExpectInsideEveryWindow(world, "garage");

  // The paints drawer, open.
  auto* drawer = GameObject::FindObjectOfType<SlidingPanel>();
  ASSERT_NE(drawer, nullptr);
  drawer->OpenPanel();
  // Gives the drawer time to finish sliding; measured earlier, it would be caught on its way. The
  // same wait follows the closing.
  world.StepSeconds(0.5f);
  ExpectInsideEveryWindow(world, "garage with its paints");
  drawer->ClosePanel();
  world.StepSeconds(0.5f);

  auto check = [](TestWorld& w, const std::string& name) { ExpectInsideEveryWindow(w, name); };
  Shown(world, screen.helpCanvas, "help", check);
  Shown(world, screen.settingsCanvas, "settings", check);
  Shown(world, screen.LeaderBoardPanel, "leaderboards", check);
  Shown(world, screen.infoPopup, "info pop-up", check);
  Shown(world, screen.colorsUnlockedPopup, "paints unlocked", check);
  Shown(world, screen.noCarUI, "empty garage", check);
  auto* keys = GameObject::FindObjectOfType<GarageKeys>();
  ASSERT_NE(keys, nullptr);
  Shown(world, keys->closable[2], "car history", check);

  RegisterStartupPopups();
  EnsurePopupLayer().OpenPanel("WelcomePanel");
  ExpectInsideEveryWindow(world, "welcome");
  PopupController::Instance()->ExitPopup();
  // The privacy pop-up is instantiated straight from its template, as no splash screen runs here,
  // and is measured only if the catalog holds that template.
  if (const Prefab* privacy = TemplateCatalog::Find(SplashPrivacyPopup::kTemplate)) {
    GameObject* popup = Instantiate(*privacy);
    ExpectInsideEveryWindow(world, "privacy");
    Destroy(popup);
    world.Step();
  }

  screen.OpenChallengeSelection();
  world.Step(5);
  ExpectInsideEveryWindow(world, "challenges");
  screen.SelectChallenge(0);
  auto* script = game.gm().gameObject().AddComponent<RaceScript>();
  // A short limit lets the race finish with nobody driving, which the wait for RESULTS below
  // depends on.
  script->maxTime = 6;
  screen.StartTestDrive();
  // Waits for the start prompt itself, so that the loading screen is measured with the prompt on
  // it. At 0.02 s a step the limit is 60 simulated seconds.
  ASSERT_TRUE(world.StepUntil(
      [] {
        auto* loading = GameObject::FindObjectOfType<Loading>();
        return loading && loading->pressToStart && loading->pressToStart->gameObject().activeInHierarchy();
      },
      3000, 0.02f));
  ExpectInsideEveryWindow(world, "loading");

  // The manager may not exist yet while the race loads, hence the null check. The state must match
  // exactly, so the states have to be awaited in the order the race passes through them.
  auto raceAt = [&](RaceSequence state) {
    return world.StepUntil(
        [state] {
          RaceSequenceManager* race = RaceSequenceManager::instance();
          return race && race->current() == state;
        },
        6000, 0.02f);
  };
  ASSERT_TRUE(raceAt(RaceSequence::DRIVE));
  world.StepSeconds(1, 0.02f);
  ExpectInsideEveryWindow(world, "race");
  // The dashboard is reached through the active player's canvas, so it is looked up only once the
  // drive has begun.
  UIDashboardDisplay* hud = VehicleSettings::Get().activePlayerCanvas
                                ? VehicleSettings::Get().activePlayerCanvas->GetComponent<UIDashboardDisplay>()
                                : nullptr;
  ASSERT_NE(hud, nullptr);
  // Only the panel is shown and PauseGame is not called, so the race can still run on to its
  // results.
  Shown(world, hud->pausePanel, "pause", check);
  Shown(world, hud->oneTimeControlPanel, "controls choice", check);
  ASSERT_TRUE(raceAt(RaceSequence::RESULTS));
  world.StepSeconds(0.5f, 0.02f);
  ExpectInsideEveryWindow(world, "results");
}

}  // namespace
}  // namespace kestrova::testing
