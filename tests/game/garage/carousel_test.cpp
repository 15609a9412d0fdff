#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>

#include "game/core/profile_keys.h"
#include "game/core/scene_names.h"
#include "game/garage/floating_label.h"
#include "game/garage/unlockable_car.h"
#include "platform/rendering.h"
#include "tests/game/garage/garage_fixture.h"

namespace kestrova::testing {
namespace {

using namespace std::chrono;

std::string LabelOf(const CarCusto& car) {
  auto* label = car.gameObject().GetComponentInChildren<FloatingLabel>(true);
  return label ? label->text : "";
}

DateTime Day(int year, unsigned month, unsigned day) {
  return sys_days{std::chrono::year{year} / month / day} + hours{10};
}

// Two default cars, the bonus car still locked and one car announced: the default cars take
// fill anchors 0 and 1, the locked bonus car 2 with its points label, the preview 3 with its
// date. The label's text depends on how long ago the announced date was.
TEST(GarageFill, DefaultCarsBonusCarAndPreviewTakeTheFillOrder) {
  struct Case {
    DateTime announced;
    std::string label;
  };
  const DateTime today = Day(2027, 3, 15);
  const Case cases[] = {
      {today, "DRN Coupé - available from 3/15/2027"},
      {today - hours{20}, "DRN Coupé - available from 3/14/2027"},  // less than a whole day ago
      {today - days{2}, "DRN Coupé\nAvailable now"},
  };
  for (const Case& c : cases) {
    GarageGame game;
    GarageCarousel::clock = [today] { return today; };
    game.profile().carUnlockDate = {{"DRN", c.announced}};
    game.Refill();
    auto& owned = game.gm().ownedCars;
    ASSERT_EQ(owned.size(), 4u);
    CarCusto* q17 = game.CarWithId("Q17");
    CarCusto* rz64 = game.CarWithId("RZ64");
    ASSERT_TRUE(q17 && rz64);
    EXPECT_EQ(game.FillIndexOf(*q17), 0);
    EXPECT_EQ(game.FillIndexOf(*rz64), 1);
    auto* bonus = dynamic_cast<UnlockableCar*>(game.CarWithId("KB2"));
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(game.FillIndexOf(*bonus), 2);
    EXPECT_EQ(LabelOf(*bonus), "Unlocks at 1200 points");
    CarCusto* preview = game.CarWithId("DRN");
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->playable);
    EXPECT_EQ(game.FillIndexOf(*preview), 3);
    EXPECT_NEAR(preview->transform().localPosition().y, 0.4f, 1e-5f);
    EXPECT_EQ(LabelOf(*preview), c.label);
  }
}

TEST(GarageFill, AnOwnedCarGetsNoPreview) {
  GarageGame game;
  game.profile().carUnlockDate = {{"Q17", Day(2027, 1, 1)}};
  game.Refill();
  EXPECT_EQ(game.gm().ownedCars.size(), 3u);
  EXPECT_TRUE(game.world().log().Contains("Car Q17 already unlocked, no preview to show"));
}

// Stored values from another version or a damaged save: each is repaired with a warning, the
// car keeps everything else, and the repair is stored.
TEST(GarageFill, BadStoredValuesAreRepairedOnLoad) {
  GarageGame game({.prefill = [](PreferenceStore& prefs) {
    prefs.SetString("DRN", "OWNED");
    prefs.SetInt("DRN_POS", 1);  // the anchor of RZ64
    prefs.SetInt("DRN_COLOR", 99);
    prefs.SetString("HL5", "OWNED");
    prefs.SetInt("HL5_POS", 40);
    prefs.SetInt("HL5_COLOR", 2);
  }});
  // A car the records no longer hold.
  game.profile().unlockedCars.emplace_back();
  game.profile().unlockedCars.back().carID = "ZZ9";
  game.Refill();

  CarCusto* drn = game.CarWithId("DRN");
  CarCusto* hl5 = game.CarWithId("HL5");
  CarCusto* rz64 = game.CarWithId("RZ64");
  ASSERT_TRUE(drn && hl5 && rz64);
  EXPECT_EQ(game.FillIndexOf(*rz64), 1);
  EXPECT_NE(game.FillIndexOf(*drn), 1);
  EXPECT_EQ(game.prefs().GetInt("DRN_POS", -1), game.FillIndexOf(*drn));
  EXPECT_EQ(game.prefs().GetInt("DRN_COLOR", -1), 0);
  EXPECT_EQ(drn->currentColor, 0);
  EXPECT_EQ(game.prefs().GetInt("HL5_POS", -1), game.FillIndexOf(*hl5));
  EXPECT_EQ(game.prefs().GetInt("HL5_COLOR", -1), 2);  // untouched
  EXPECT_EQ(hl5->currentColor, 2);
  EXPECT_EQ(game.CarWithId("ZZ9"), nullptr);
  for (const char* line : {"The profile names the car ZZ9", "Car DRN was stored on the anchor of another car",
                           "Car DRN wore the paint 99", "Car HL5 was stored on the garage anchor 40"})
    EXPECT_TRUE(game.world().log().Contains(line)) << line;
  // No two cars share an anchor.
  std::set<int> anchors;
  for (const Ref<CarCusto>& car : game.gm().ownedCars) EXPECT_TRUE(anchors.insert(game.FillIndexOf(*car)).second);
}

TEST(GarageSelection, LastSelectedCarDefaultsToTheSecondCarAndFallsBackToTheFirst) {
  {
    GarageGame game;
    EXPECT_EQ(game.gm().carSelectedIndex, 1);
    EXPECT_TRUE(game.screen().carInfoPanel->activeSelf());
    EXPECT_TRUE(game.screen().colorsPanel->activeSelf());
  }
  {
    // Only one car and nothing else in the garage: index 1 is past the end.
    GarageGame game({.prefill = [](PreferenceStore& prefs) { prefs.SetInt("Points", 1200); }, .load = false});
    game.world().Step(1);
    game.profile().unlockedCars.resize(1);
    game.profile().unlockedItems.push_back("Bonus_Car");
    game.Refill();
    game.LoadGarage();
    EXPECT_EQ(game.gm().ownedCars.size(), 1u);
    EXPECT_EQ(game.gm().carSelectedIndex, 0);
    EXPECT_EQ(game.prefs().GetInt(profile_keys::kLastSelectedCar, -1), 0);
  }
}

// Every flight ends with the orbit on the chosen car, looking at it from within the limits.
TEST(GarageCamera, FlightsEndOnTheSelectedCar) {
  GarageGame game;
  auto check = [&](const char* when) {
    game.SettleCamera();
    CarCusto* car = game.gm().SelectedCar();
    ASSERT_NE(car, nullptr) << when;
    OrbitController& orbit = game.orbit();
    EXPECT_EQ(orbit.orbitTarget.get(), &car->gameObject()) << when;
    EXPECT_TRUE(orbit.enabled()) << when;
    Transform& camera = orbit.transform();
    float distance = (camera.position() - orbit.pivot()).magnitude();
    EXPECT_GE(distance, orbit.minDistance - 0.01f) << when;
    EXPECT_LE(distance, orbit.maxDistance + 0.01f) << when;
    Vector3 toCar = (orbit.pivot() - camera.position()).normalized();
    EXPECT_GT(Vector3::Dot(camera.forward(), toCar), 0.99f) << when;
    EXPECT_EQ(game.gm().currentPos, game.CarouselIndexOf(*car)) << when;
  };
  check("restored");
  game.carousel().SwitchToNextCar();
  check("next");
  game.screen().TapOnCar(*game.gm().ownedCars[0]);
  check("tapped");
}

// The orbit round the chosen car keeps out of every neighbouring car's whole body.
TEST(GarageCamera, TheOrbitKeepsOutOfTheNeighbours) {
  GarageGame game;
  game.SettleCamera();
  const OrbitController& orbit = game.orbit();
  CarCusto* chosen = game.gm().SelectedCar();
  ASSERT_NE(chosen, nullptr);
  int neighbours = 0;
  for (const auto& anchor : game.gm().carAnchors) {
    if (!anchor || anchor->transform().childCount() == 0 || chosen->transform().IsChildOf(anchor->transform()))
      continue;
    ++neighbours;
    for (MeshRenderer* r : anchor->GetComponentsInChildren<MeshRenderer>()) {
      const Bounds part = r->worldBounds();
      const bool kept = std::any_of(orbit.keepOut.begin(), orbit.keepOut.end(), [&](const Bounds& box) {
        // Its own faces count, and a turntable turns its car a little after the frame's box is taken
        // (the orbit keeps a wider margin than that).
        const Bounds edge{box.center, box.extents + Vector3{0.05f, 0.05f, 0.05f}};
        return edge.Contains(part.min()) && edge.Contains(part.max());
      });
      EXPECT_TRUE(kept) << anchor->name << " " << r->gameObject().name;
    }
  }
  EXPECT_GT(neighbours, 0);
  EXPECT_EQ(orbit.keepOut.size(), static_cast<std::size_t>(neighbours));
}

// The three cars stand on carousel anchors 2, 3 and 4 (fill anchors 2, 0 and 1).
TEST(GarageCamera, TheCarouselWrapsAtBothEnds) {
  GarageGame game;
  GameManager& gm = game.gm();
  struct Case {
    int from;
    bool next;
    int to;
  };
  for (Case c : {Case{4, true, 2}, Case{2, false, 4}, Case{3, true, 4}, Case{-1, true, 2}, Case{-1, false, 4}}) {
    gm.currentPos = c.from;
    c.next ? game.carousel().SwitchToNextCar() : game.carousel().SwitchToPreviousCar();
    EXPECT_EQ(gm.currentPos, c.to) << c.from << (c.next ? " next" : " previous");
    ASSERT_NE(gm.SelectedCar(), nullptr);
    EXPECT_EQ(game.CarouselIndexOf(*gm.SelectedCar()), c.to);
  }
}

TEST(GarageCamera, ABonusCarTapAfterADragDoesNotMoveTheCamera) {
  GarageGame game;
  auto* bonus = dynamic_cast<UnlockableCar*>(game.CarWithId("KB2"));
  ASSERT_NE(bonus, nullptr);
  const int selected = game.gm().carSelectedIndex;
  bonus->OnPress({600, 300});
  bonus->OnTap({620, 300});
  EXPECT_NE(game.orbit().orbitTarget.get(), &bonus->gameObject());
  bonus->OnPress({600, 300});
  bonus->OnTap({605, 303});
  EXPECT_EQ(game.orbit().orbitTarget.get(), &bonus->gameObject());
  EXPECT_EQ(game.gm().carSelectedIndex, selected);
}

// An empty garage sends the first press to the scan; the cars hide in other scenes and stand
// again when the garage loads.
TEST(GarageScan, AnEmptyGarageSendsTheFirstPressToTheScan) {
  GarageGame game;
  game.world().scenes().RegisterScene(std::string(scene_names::kCarScan), SceneDefinition{nullptr, [](SceneBuild&) {}});
  CarCusto* car = game.gm().ownedCars[0].get();
  game.world().scenes().LoadScene("Loading");
  game.world().Step(1);
  EXPECT_FALSE(car->gameObject().activeInHierarchy());
  game.LoadGarage();
  EXPECT_TRUE(car->gameObject().activeInHierarchy());

  game.profile().unlockedCars.clear();
  game.Refill();
  ASSERT_TRUE(game.gm().ownedCars.empty());
  game.world().input().MouseDown(0);
  game.world().Step(2);
  game.world().input().MouseUp(0);
  EXPECT_EQ(game.world().scenes().GetActiveScene()->name(), scene_names::kCarScan);
}

TEST(GarageScan, AScannedCarIsPlacedAndSelectedWhenTheGarageLoads) {
  GarageGame game;
  game.gm().carScanned = "HL5";
  game.LoadGarage();
  CarCusto* hl5 = game.CarWithId("HL5");
  ASSERT_NE(hl5, nullptr);
  EXPECT_TRUE(hl5->playable);
  EXPECT_EQ(game.gm().SelectedCar(), hl5);
  EXPECT_EQ(game.FillIndexOf(*hl5), 3);  // the first free anchor
  EXPECT_EQ(game.prefs().GetString("HL5", ""), "OWNED");
  EXPECT_TRUE(game.gm().carScanned.empty());
}

}  // namespace
}  // namespace kestrova::testing
