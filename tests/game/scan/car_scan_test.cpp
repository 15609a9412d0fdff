/*
 * Feeds target status changes to the scan screen and follows the gauge from the first recognition
 * to the garage load. A report makes a car pending and restarts the clock; once the clock passes
 * the two-second fill time, the garage is loaded, and the fixture counts that. Other cases cover
 * the ways round this path: a refused camera, a camera that cannot open, and the back button.
 * Stepped times are chosen a little above or below the fill time, so changing it means revisiting
 * them.
 */
#include <gtest/gtest.h>

#include "game/core/profile_keys.h"
#include "game/scan/ar_session.h"
#include "game/scan/car_scan_anim.h"
#include "platform/ui.h"
#include "tests/game/scan/scan_fixture.h"

namespace kestrova::testing {
namespace {

using S = TrackableStatus;

TEST(CarScan, GaugeSegmentsAndPercentageFollowTheClock) {
  ScanGame game;
  game.Report("Q58", S::NO_POSE, S::DETECTED);
  struct Case {
    float seconds;
    int lit;
    const char* text;
  };
  // The gauge fills in 2 s, so 0.4 s gives 20%. At 1.999 s the share is 99.95% and the text reads
  // 99%: it is cut, not rounded, so 100% cannot appear early. A negative clock is held at 0.
  const Case cases[] = {{0.0f, 0, "0%"}, {0.4f, 1, "20%"}, {1.0f, 2, "50%"}, {1.999f, 4, "99%"}, {-3.0f, 0, "0%"}};
  for (const Case& c : cases) {
    game.At(c.seconds);
    EXPECT_EQ(game.LitSegments(), c.lit) << c.seconds << " s";
    EXPECT_EQ(game.scan().percentageText->text, c.text) << c.seconds << " s";
    EXPECT_FALSE(game.scan().closing);
  }
  game.At(7.0f);  // full: the screen closes (and, without a fader, is gone at once)
  EXPECT_EQ(game.garageLoads(), 1);
}

TEST(CarScan, WithoutARecognisedCarTheScreenStaysOpen) {
  ScanGame game;
  // Three times the fill time passes without a report, so the clock alone cannot close the screen.
  game.world().StepSeconds(6.0f);
  EXPECT_EQ(game.garageLoads(), 0);
  EXPECT_FALSE(game.scan().closing);
  game.Report("Q58", S::NO_POSE, S::DETECTED);
  game.world().StepSeconds(2.5f);
  EXPECT_EQ(game.garageLoads(), 1);
}

TEST(CarScan, AFullGaugeLoadsTheGarageOnceWithThePendingCar) {
  ScanGame game;
  game.Report("Q58", S::NO_POSE, S::DETECTED);
  game.world().StepSeconds(2.5f);
  EXPECT_EQ(game.garageLoads(), 1);
  EXPECT_EQ(game.core().gm().carScanned, "Q58");
  EXPECT_EQ(PlayerPrefs::GetString(profile_keys::kInitialScanDone), "true");
  // Further frames after the load must not trigger a second one.
  game.world().Step(5);
  EXPECT_EQ(game.garageLoads(), 1);
}

TEST(CarScan, ALaterTargetReplacesThePendingCarAndRestartsTheGauge) {
  ScanGame game;
  game.Report("Q58", S::NO_POSE, S::DETECTED);
  game.world().StepSeconds(1.0f);
  game.Report("MIRO", S::NO_POSE, S::DETECTED);
  EXPECT_EQ(game.core().gm().carScanned, "MIRO");
  EXPECT_FLOAT_EQ(game.scan().timeInScreen, 0);
  game.world().Step(1);
  EXPECT_EQ(game.LitSegments(), 0);
  // Each qualifying change restarts it, and each is a "CarScanned".
  game.world().StepSeconds(0.5f);
  // The same target moving from DETECTED to TRACKED qualifies as well, which makes three events:
  // one for Q58 and two for MIRO.
  game.Report("MIRO", S::DETECTED, S::TRACKED);
  EXPECT_FLOAT_EQ(game.scan().timeInScreen, 0);
  EXPECT_EQ(game.analytics().Count("CarScanned"), 3);
}

TEST(CarScan, LosingTheTargetWhileFillingChangesNothing) {
  ScanGame game;
  game.Report("Q58", S::NO_POSE, S::DETECTED);
  game.world().StepSeconds(1.0f);
  float before = game.scan().timeInScreen;
  game.Report("Q58", S::TRACKED, S::NO_POSE);
  game.world().Step(1);
  EXPECT_GT(game.scan().timeInScreen, before);
  EXPECT_TRUE(game.scan().scanningFeedback->activeSelf());
  EXPECT_TRUE(game.world().log().Contains("Trackable Q58 lost"));
  // About 2.2 s have passed since the report. Had the loss restarted the gauge, it would stand at
  // only 1.2 s and the garage would not load.
  game.world().StepSeconds(1.2f);
  EXPECT_EQ(game.garageLoads(), 1);
}

TEST(CarScan, ARecognisedCarIsShownAndDissolvesIn) {
  ScanGame game;
  EXPECT_FALSE(game.scan().scanningFeedback->activeSelf());
  EXPECT_TRUE(game.scan().preScanText->activeSelf());
  game.Report("Q58", S::NO_POSE, S::DETECTED);
  EXPECT_FALSE(game.scan().preScanText->activeSelf());
  EXPECT_TRUE(game.scan().scanningFeedback->activeSelf());
  EXPECT_FALSE(game.scan().carPreview->enabled());
  int shown = 0;
  CarScanAnim* anim = nullptr;
  // Exactly one model may be active; the count catches a second one left showing beside the
  // recognised car.
  for (const auto& model : game.scan().carModels)
    if (model && model->activeSelf()) {
      ++shown;
      anim = model->GetComponent<CarScanAnim>();
    }
  ASSERT_EQ(shown, 1);
  ASSERT_NE(anim, nullptr);
  EXPECT_FLOAT_EQ(anim->animTime, 1.0f);  // the gauge's fill time less a second
  ASSERT_FALSE(anim->materials.empty());
  EXPECT_FLOAT_EQ(anim->materials[0]->GetFloat(CarScanAnim::kDissolveProperty), CarScanAnim::kHidden);
  const float dt = 1.0f / 32;  // exact in binary, so the frames add up to the second exactly
  game.world().Step(16, dt);   // written before the clock moves: the frame that began at 15/32 s
  // At 15/32 s the value is -400 + 375 = -25, just short of the middle of the range.
  EXPECT_FLOAT_EQ(anim->materials[0]->GetFloat(CarScanAnim::kDissolveProperty), -400 + 800 * 15 / 32.0f);
  EXPECT_TRUE(anim->isPlaying);
  game.world().Step(20, dt);
  EXPECT_FALSE(anim->isPlaying);
  // The animation stops after 32 of the 36 frames. Its last write came from the frame that began
  // at 31/32 s, -400 + 775 = 375, so the value ends short of 400.
  EXPECT_FLOAT_EQ(anim->materials[0]->GetFloat(CarScanAnim::kDissolveProperty), -400 + 800 * 31 / 32.0f);
  for (const auto& color : game.scan().colorsToChangeWhenScanned) EXPECT_EQ(color->color, game.scan().scannedColor);
}

TEST(CarScan, AnOwnedCarStillFillsTheGauge) {
  ScanGame game;
  // Owning the car is logged but does not stop the scan: the gauge fills and the garage still
  // receives it as carScanned.
  game.Report("Q17", S::NO_POSE, S::DETECTED);  // a default car, owned from the start
  EXPECT_TRUE(game.world().log().Contains("Q17 already scanned"));
  game.world().StepSeconds(2.2f);
  EXPECT_EQ(game.garageLoads(), 1);
  EXPECT_EQ(game.core().gm().carScanned, "Q17");
}

TEST(CarScan, RefusedCameraGoesBackToTheGarageAtOnce) {
  // No step is needed here, because the fixture's constructor already runs the frames in which the
  // permission is answered.
  ScanGame game(CameraPolicy::AlwaysDenied);
  EXPECT_EQ(game.analytics().Count("CameraNotAuthorized"), 1);
  EXPECT_EQ(game.analytics().Count("CameraAuthorized"), 0);
  EXPECT_EQ(game.garageLoads(), 1);
  EXPECT_EQ(PlayerPrefs::GetString(profile_keys::kInitialScanDone), "true");
}

TEST(CarScan, ACameraThatCannotOpenIsSaidAndTheGarageOffered) {
  ScanGame game;  // no tracker backend on this build: nothing can open
  EXPECT_EQ(game.analytics().Count("CameraAuthorized"), 1);
  auto* session = GameObject::FindObjectOfType<ArSession>();
  ASSERT_NE(session, nullptr);
  EXPECT_TRUE(session->unavailable());
  EXPECT_TRUE(session->unavailablePanel->activeSelf());
  EXPECT_EQ(game.garageLoads(), 0);  // the player chooses: the panel's button closes the scan
}

TEST(CarScan, TheStatusLineNamesTheTargetAndItsStatus) {
  ScanGame game;
  // Developer mode is switched on before the report, so that the status line is written while it
  // is in force.
  PlayerPrefs::SetInt(profile_keys::kDevMode, 1);
  game.Report("MIRO", S::NO_POSE, S::DETECTED);
  EXPECT_EQ(game.scan().debugScanStateText->text, "MIRO : DETECTED");
  PlayerPrefs::SetInt(profile_keys::kDevMode, 0);
  const AnalyticsEvent* scanned = nullptr;
  // Keeps the last match, and the pointer stays valid because no event is added while it is used.
  for (const auto& e : game.analytics().events)
    if (e.name == "CarScanned") scanned = &e;
  ASSERT_NE(scanned, nullptr);
  EXPECT_EQ(std::get<std::string>(scanned->params.at("carID")), "MIRO");
  EXPECT_EQ(std::get<std::string>(scanned->params.at("trackableID")), "MIRO");
}

TEST(CarScan, TheScreensButtonsTakeTaps) {
  ScanGame game;
  GameObject* back = GameObject::Find("BackButton");
  ASSERT_NE(back, nullptr);
  // The tap goes through the input system at the button's place on screen, so layout and hit
  // testing are covered as well as the handler.
  game.world().input().Tap(back->GetComponent<ui::RectTransform>()->screenRect().center());
  game.world().Step(3);
  EXPECT_EQ(game.garageLoads(), 1);
}

}  // namespace
}  // namespace kestrova::testing
