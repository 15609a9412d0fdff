/*
 * Checks what the race HUD shows, from the speed digits and the dial to the challenge lines,
 * countdown and reverse hint. The fixture puts a car on a floor and makes it the active player
 * vehicle, and a HUD is then made for a selected challenge. Some tests call Refresh directly with
 * a chosen time, so nothing but the HUD moves; the countdown test steps the whole world so that
 * the race sequence runs too. The last test works on bare widgets without a game.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/profile_keys.h"
#include "game/core/template_catalog.h"
#include "game/driving/hud_widgets.h"
#include "game/scenes/race/race_templates.h"
#include "platform/engine/prefab.h"
#include "platform/localization.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "platform/vehicle/car_factory.h"
#include "tests/game/race/race_fixture.h"

namespace kestrova::testing {
namespace {

// A HUD over a car standing on a floor, registered as the player's vehicle.
class RaceHudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With a control mode stored, the first countdown does not pause the game to ask for one.
    game.core().profile().SetInt(profile_keys::kControlMode, 1);
    GameObject* floor = GameObject::Create("Floor");
    auto* box = floor->AddComponent<BoxCollider>();
    box->size = {200, 1, 200};
    // The box is 1 high and centred at -0.5, so its top is at height 0, just below the car.
    box->center = {0, -0.5f, 0};
    car = CreateCar(VehicleTuning{}, {0, 0.6f, 0});
    VehicleSettings::Get().SetActivePlayerVehicle(car);
  }
  // The challenge is selected first because the HUD sets up its lines from it.
  UIDashboardDisplay& Hud(const std::string& challenge) {
    game.Select(challenge);
    return game.Hud();
  }
  // Copies the texts in label order, which is units first: 105 comes out as 5, 0, 1.
  std::vector<std::string> Digits(const UIDashboardDisplay& hud) const {
    std::vector<std::string> out;
    for (const auto& digit : hud.KMHLabel) out.push_back(digit->text);
    return out;
  }
  RaceGame game;
  CarController* car = nullptr;
};

TEST_F(RaceHudTest, SpeedDigitsBlankOnlyTheLeadingZeros) {
  UIDashboardDisplay& hud = Hud("Q17_Circuit_Race");
  hud.KMHFaking = 0;  // keeps the displayed speed as set here
  struct Case {
    float speed;
    std::vector<std::string> digits;
  };
  // The zero inside 105 stays, and a speed of 0 still shows one digit. Fractions are cut off, not
  // rounded: 7.9 shows 7.
  for (const Case& c :
       {Case{0, {"0", "", ""}}, Case{105, {"5", "0", "1"}}, Case{123.4f, {"3", "2", "1"}}, Case{7.9f, {"7", "", ""}}}) {
    hud.displaySpeed = c.speed;
    hud.Refresh(0.04f);
    EXPECT_EQ(Digits(hud), c.digits) << c.speed;
  }
}

// The speed shown (and kept for top-speed results) is the car's own on every road.
TEST_F(RaceHudTest, EveryRoadShowsTheRealSpeed) {
  for (const char* challenge : {"Q17_Coast_Delivery", "Q17_Circuit_Race"}) {
    UIDashboardDisplay& hud = Hud(challenge);
    // The velocity is in metres per second: 100 / 3.6 is about 27.8, which is 100 km/h. No frame
    // is stepped before the refresh, so friction can't slow the car.
    car->GetComponent<Rigidbody>()->SetVelocity({0, 0, 100 / 3.6f});
    hud.Refresh(0.04f);
    EXPECT_NEAR(hud.displaySpeed, car->speed(), 0.01f) << challenge;
    EXPECT_NEAR(hud.displaySpeed, 100, 1) << challenge;
    // Takes this HUD away before the next challenge makes its own.
    DestroyImmediate(&hud.gameObject());
  }
}

// The reverse hint and the countdown are drawn over the speedometer's digits and the gear.
TEST_F(RaceHudTest, HintsAreDrawnAboveTheSpeedometer) {
  UIDashboardDisplay& hud = Hud("Q17_Circuit_Race");
  hud.brakeToReverseLabel->gameObject().SetActive(true);
  hud.CountdownLabel->gameObject().SetActive(true);
  // Gives a graphic's place in the draw list, where a later place is drawn on top, or -1 if it is
  // not drawn.
  auto at = [](const std::string& name) {
    auto items = ui::CollectDrawList();
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].graphic->gameObject().name == name) return static_cast<int>(i);
    return -1;
  };
  // Without these two checks a missing digit or gear, at -1, would let a hint at any place pass.
  ASSERT_GE(at("Digit0"), 0);
  ASSERT_GE(at("Gear"), 0);
  for (const char* hint : {"BrakeToReverse", "Countdown"}) {
    EXPECT_GT(at(hint), at("Digit0")) << hint;
    EXPECT_GT(at(hint), at("Gear")) << hint;
  }
}

// The car's dial, as a spawn places it under the HUD, started.
NeedleRotation& PlaceDial(RaceGame& game, UIDashboardDisplay& hud) {
  // The templates must be registered before the catalog can find the car's tachometer.
  RegisterRaceTemplates(game.core().records());
  const Prefab* prefab = TemplateCatalog::Find(game.core().records().cars.front()->tachometer);
  // Throws because a gtest ASSERT can't be used in a function that returns a value.
  if (!prefab) throw std::runtime_error("no tachometer template");
  auto* dial = Instantiate(*prefab, &hud.TachometerParent->transform())->GetComponent<NeedleRotation>();
  // No frame runs here to start the dial, so it is started by hand.
  dial->Start();
  return *dial;
}

// A restart takes the cars and their dial away; the next car's dial still shows speed and gear.
TEST_F(RaceHudTest, SpeedAndGearDigitsOutliveARestart) {
  UIDashboardDisplay& hud = Hud("Q17_Circuit_Race");
  // Destroys the first dial at once, as a restart does, after it has taken the digits and gear.
  // The labels must not be destroyed along with it.
  DestroyImmediate(&PlaceDial(game, hud).gameObject());
  NeedleRotation& next = PlaceDial(game, hud);
  ASSERT_TRUE(hud.KMHLabel[0]);
  ASSERT_TRUE(hud.GearLabel);
  // The digits sit one level deeper than the gear: their parent hangs under KMHPos, while the gear
  // label hangs directly under GearPos.
  EXPECT_EQ(hud.KMHLabel[0]->transform().parent()->parent(), &next.KMHPos->transform());
  EXPECT_EQ(hud.GearLabel->transform().parent(), &next.GearPos->transform());
}

// Over the whole sweep the pointer, drawn turned, covers no point of the speed digits or gear.
TEST_F(RaceHudTest, TheNeedleNeverCrossesTheSpeedOrGear) {
  UIDashboardDisplay& hud = Hud("Q17_Circuit_Race");
  NeedleRotation& dial = PlaceDial(game, hud);
  const ui::RectLayout needle = ui::RectOf(*dial.needle).layout();
  std::vector<Rect> labels;
  for (const auto& digit : hud.KMHLabel) labels.push_back(ui::RectOf(digit->gameObject()).screenRect());
  labels.push_back(ui::RectOf(hud.GearLabel->gameObject()).screenRect());
  for (float rpm = dial.minEngineRotation; rpm <= dial.maxEngineRotation; rpm += 50) {
    // The pointer is tested at the angle for this engine speed, in steps of 50 from the dial's
    // lowest to its highest.
    const float angle = dial.AngleFor(rpm);
    for (const Rect& label : labels)
      for (float u = 0; u <= 1.0f; u += 0.05f)
        for (float v = 0; v <= 1.0f; v += 0.05f) {
          // Points 5 percent of the label's width and height apart, from corner to corner.
          const Vector2 p{label.x + u * label.width, label.y + v * label.height};
          ASSERT_FALSE(needle.Contains(p, angle)) << "rpm " << rpm << " at " << p.x << "," << p.y;
        }
  }
}

TEST_F(RaceHudTest, EachChallengeTypeSetsItsLinesTimerAndGapLine) {
  UIDashboardDisplay& race = Hud("Q17_Circuit_Race");
  EXPECT_EQ(race.firstLine->Title->text, Localization::Instance().Get("RacingHUD.TopLeft.Position"));
  EXPECT_EQ(race.firstLine->Info->text, "2nd");
  // The labels themselves are compared, not their texts: the timer writes into whichever line the
  // challenge type gives it, the second in a race and the first in a time attack.
  EXPECT_EQ(race.TimerLabel, race.secondLine->Info);
  EXPECT_EQ(race.GapTime, race.thirdLine);

  game.Select("Q17_Coast_TimeAttack");
  // The same HUD is set up again for the new challenge, so the timer must move away from the line
  // it had.
  race.SetChallengeSpecificHUD();
  EXPECT_EQ(race.TimerLabel, race.firstLine->Info);
  EXPECT_EQ(race.secondLine->Title->text, Localization::Instance().Get("RacingHUD.TopLeft.Objective"));

  DestroyImmediate(&race.gameObject());
  // A test drive has no opponent gap to show, so the line is unset.
  EXPECT_FALSE(Hud("Q17_Coast_TestDrive").GapTime);
}

TEST_F(RaceHudTest, CountdownShowsFiveToOneThenGoForEightTenths) {
  UIDashboardDisplay& hud = Hud("Q17_Circuit_Race");
  RaceSequenceManager& race = game.Sequence();
  race.SetCurrent(RaceSequence::COUNTDOWN);
  std::vector<std::string> shown;
  // 150 frames of 0.04 seconds are 6 seconds, enough for the five-second countdown, and the limit
  // ends the loop if the race never starts.
  for (int frame = 0; frame < 150 && race.current() != RaceSequence::DRIVE; ++frame) {
    game.world().Step(1, 0.04f);
    // Keeps a text once, when it changes, although it stays up for many frames.
    if (hud.CountdownLabel->gameObject().activeSelf() && (shown.empty() || shown.back() != hud.CountdownLabel->text))
      shown.push_back(hud.CountdownLabel->text);
  }
  game.world().Step(2, 0.04f);
  if (shown.back() != hud.CountdownLabel->text) shown.push_back(hud.CountdownLabel->text);
  EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1", "GO !!"}));
  EXPECT_TRUE(hud.CountdownLabel->gameObject().activeSelf());
  // 25 frames are one second, past the 0.8 seconds that GO stays up.
  game.world().Step(25, 0.04f);
  EXPECT_FALSE(hud.CountdownLabel->gameObject().activeSelf());
}

TEST_F(RaceHudTest, AStandingCarShowsTheReverseHintAfterHalfASecondOfDriving) {
  UIDashboardDisplay& hud = Hud("Q17_Circuit_Race");
  RaceSequenceManager& race = game.Sequence();
  race.SetCurrent(RaceSequence::DRIVE);
  race.countdownTimer = 0;  // as a countdown that ran out leaves it
  hud.HideCountdown();
  // 12 refreshes make 0.48 seconds, just under the half second; the two below bring it to 0.56.
  for (int i = 0; i < 12; ++i) hud.Refresh(0.04f);
  EXPECT_FALSE(hud.brakeToReverseLabel->gameObject().activeSelf());
  for (int i = 0; i < 2; ++i) hud.Refresh(0.04f);
  EXPECT_TRUE(hud.brakeToReverseLabel->gameObject().activeSelf());
  race.SetCurrent(RaceSequence::RESULTS);
  hud.Refresh(0.04f);
  EXPECT_FALSE(hud.brakeToReverseLabel->gameObject().activeSelf());
  // Leaving the drive also clears the time counted so far, so a later drive starts from zero.
  EXPECT_FLOAT_EQ(hud.timeBlocked, 0);
}

TEST(RaceHudWidgets, GaugeBarsAndNeedleAngles) {
  AssistanceGauge gauge;
  gauge.scaleMin = 0;
  gauge.scaleMax = 1;
  std::vector<bool> lit;
  // 0.4 of a scale from 0 to 1 fills two of the five bars.
  for (int i = 0; i < 5; ++i) lit.push_back(gauge.Lit(i, 0.4f));
  EXPECT_EQ(lit, (std::vector<bool>{true, true, false, false, false}));

  NeedleRotation needle;
  needle.minAngle = 120;
  needle.maxAngle = -120;
  needle.minEngineRotation = 1000;
  needle.maxEngineRotation = 7000;
  // 4000 is halfway from 1000 to 7000, so the angle is halfway from 120 to -120. Engine speeds
  // outside the range stop at the nearer end.
  EXPECT_FLOAT_EQ(needle.AngleFor(4000), 0);
  EXPECT_FLOAT_EQ(needle.AngleFor(500), 120);
  EXPECT_FLOAT_EQ(needle.AngleFor(9000), -120);
}

}  // namespace
}  // namespace kestrova::testing
