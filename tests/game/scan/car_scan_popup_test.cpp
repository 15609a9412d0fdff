/*
 * Runs the loading pop-up across the garage and scan scenes and records the percentages it
 * displays. The scenes are replaced by slow, empty ones so that progress is spread over several
 * frames and can be sampled. The same run then opens the pop-up twice, since the second opening
 * depends on the preference left by the first.
 */
#include "game/scan/car_scan_popup.h"

#include <gtest/gtest.h>

#include "game/core/profile_keys.h"
#include "game/core/scene_names.h"
#include "platform/ui.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova::testing {
namespace {

// The loading pop-up over two scenes that take a few frames each to load.
class PopupRun {
 public:
  PopupRun() {
    for (auto name : {scene_names::kGarage, scene_names::kCarScan}) {
      SceneDefinition slow;
      slow.build = [](SceneBuild& build) {
        // The steps do nothing; their number alone stretches the load, so the pop-up has
        // intermediate values to show.
        for (int i = 0; i < 4; ++i) build.AddStep([] {});
      };
      game.world().scenes().RegisterScene(std::string(name), slow);
    }
    RegisterScanPopups();
  }
  // Opens the pop-up and steps until it is done; the numbers it showed on the way.
  std::vector<int> Open() {
    popup = static_cast<CarScanPopup*>(EnsurePopupLayer().OpenPanel(CarScanPopup::kName));
    std::vector<int> shown;
    // The limit of 200 frames ends the loop if loading never finishes. The reference is tested
    // again after the step because the pop-up may go away during it.
    for (int frame = 0; frame < 200 && popup && !popup->done; ++frame) {
      game.world().Step(1);
      if (popup && popup->loadingText && popup->loadingText->gameObject().activeSelf()) {
        const std::string& text = popup->loadingText->text;
        auto digits = text.find_first_of("0123456789");
        // Parsing starts at the first digit and stoi stops at the first character that is not one,
        // so text around the number does no harm. Frames without a number are skipped.
        if (digits != std::string::npos) shown.push_back(std::stoi(text.substr(digits)));
      }
    }
    return shown;
  }
  CoreGame game;
  Ref<CarScanPopup> popup;
};

TEST(CarScanPopup, TheFirstOpeningEndsWithItsButtonsAndLaterOnesCloseByThemselves) {
  PopupRun run;
  std::vector<int> shown = run.Open();
  ASSERT_TRUE(run.popup);
  EXPECT_TRUE(run.popup->done);
  EXPECT_EQ(run.game.world().scenes().GetActiveScene()->name(), scene_names::kCarScan);
  EXPECT_TRUE(run.popup->gameObject().activeInHierarchy());
  EXPECT_TRUE(run.popup->ConfirmButton->gameObject().activeSelf());
  EXPECT_TRUE(run.popup->CancelButton->gameObject().activeSelf());
  EXPECT_FALSE(run.popup->loadingText->gameObject().activeSelf());

  // The loading text counts 0..50 for the garage, then 50..100 for the scan.
  ASSERT_FALSE(shown.empty());
  // Turns true at the first value above 50 and stays so. Until then the ceiling is 50, so 50
  // itself fits both halves; together with the check against the previous value, this rules out a
  // counter that starts again for the second scene.
  bool second = false;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) EXPECT_GE(shown[i], shown[i - 1]);
    second = second || shown[i] > 50;
    EXPECT_LE(shown[i], second ? 100 : 50);
    EXPECT_GE(shown[i], 0);
  }
  EXPECT_TRUE(second);

  run.popup->ExitPopup();
  EXPECT_EQ(PlayerPrefs::GetInt(profile_keys::kFirstScanLoaded), 1);
  // The preference is 1 by now, so this opening must finish and hide itself without ExitPopup
  // being called.
  run.Open();
  ASSERT_TRUE(run.popup);
  EXPECT_TRUE(run.popup->done);
  EXPECT_FALSE(run.popup->gameObject().activeInHierarchy());
}

}  // namespace
}  // namespace kestrova::testing
