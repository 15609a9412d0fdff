/*
 * Tests the game manager inside a full CoreGame: its single instance, car and challenge selection,
 * scene switches, the developer console, and what a scanned car does to the garage and the stored
 * profile. Garage cars are placed by hand on the fixture's anchors and added to ownedCars, the
 * list that carSelectedIndex points into. Scene loads are requested first and checked after the
 * world has been stepped. The scan tests add minimal car prefabs on top.
 */
#include <gtest/gtest.h>

#include "game/core/car_custo.h"
#include "game/core/developer_console.h"
#include "game/core/fader_manager.h"
#include "game/core/template_catalog.h"
#include "platform/audio.h"
#include "platform/console.h"
#include "platform/localization.h"
#include "platform/ui.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova::testing {
namespace {

// The scenes the game manager switches to; their contents come with their own subsystems.
void RegisterPlaceholderScenes(SceneManager& scenes) {
  for (std::string_view name : {scene_names::kCarScan, scene_names::kGarage})
    scenes.RegisterScene(std::string(name), SceneDefinition{nullptr, [](SceneBuild&) {}});
}

CarCusto* AddGarageCar(CoreGame& game, int anchor, const std::string& id) {
  GameObject* car = GameObject::Create(id + "_Garage");
  car->transform().SetParent(&game.anchors[anchor]->transform());
  auto* custo = car->AddComponent<CarCusto>();
  custo->carDefRef = game.records().FindCar(id);
  // Appending makes a car's index follow the order of the calls, whatever anchor it stands on.
  game.gm().ownedCars.emplace_back(custo);
  return custo;
}

TEST(GameManager, ASecondOneDestroysItselfAndLeavesTheFirstAlone) {
  CoreGame game;
  GameManager* first = GameManager::instance();
  // Counted before the duplicate appears, so the final comparison shows that it left no scene
  // listener behind.
  int listeners = game.world().scenes().activeSceneChanged.listenerCount();
  GameObject* other = GameObject::Create("Managers (2)");
  other->AddComponent<GameManager>();
  game.world().Step(1);
  EXPECT_EQ(GameManager::instance(), first);
  EXPECT_EQ(GameObject::Find("Managers (2)"), nullptr);
  EXPECT_EQ(game.world().scenes().activeSceneChanged.listenerCount(), listeners);
}

TEST(GameManager, PacesTheGameAndKeepsTheScreenOn) {
  // Start from other values, so the checks can't pass on settings an earlier game left in place.
  Application::SetTargetFrameRate(-1);
  Screen::SetSleepTimeout(SleepTimeout::SystemSetting);
  CoreGame game;
  EXPECT_EQ(Application::targetFrameRate(), 60);
  EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::NeverSleep);
}

TEST(GameManager, SelectedCarIsNothingOutsideTheList) {
  CoreGame game;
  GameManager& gm = game.gm();
  CarCusto* car = AddGarageCar(game, 0, "Q17");
  // With one car in the list just index 0 is valid: -1 lies below it, 1 is the first past the end
  // and 5 is further out.
  for (int index : {-1, 1, 5}) {
    gm.carSelectedIndex = index;
    EXPECT_EQ(gm.SelectedCar(), nullptr) << index;
  }
  gm.carSelectedIndex = 0;
  EXPECT_EQ(gm.SelectedCar(), car);
  EXPECT_EQ(gm.SelectedChallenge(), nullptr);
  gm.validChallenges = game.records().FindCar("Q17")->challenges;
  gm.challengeSelectedIndex = 1;
  ASSERT_NE(gm.SelectedChallenge(), nullptr);
  EXPECT_EQ(gm.SelectedChallenge()->name, "Q17_Coast_TimeAttack");
}

TEST(GameManager, StartCarScanHidesTheCarsAndLoadsTheScanOnce) {
  CoreGame game;
  RegisterPlaceholderScenes(game.world().scenes());
  CarCusto* car = AddGarageCar(game, 0, "Q17");
  int loads = 0;
  Subscription s = game.world().scenes().sceneLoaded.Subscribe([&](Scene&, LoadSceneMode) { ++loads; });
  game.gm().StartCarScan();
  game.world().Step(1);
  EXPECT_FALSE(car->gameObject().activeSelf());
  EXPECT_EQ(game.world().scenes().GetActiveScene()->name(), "Car_Scan_be");
  EXPECT_EQ(loads, 1);
  // Already in the scan scene: the cars are hidden again and nothing reloads.
  car->gameObject().SetActive(true);
  game.gm().StartCarScan();
  game.world().Step(1);
  EXPECT_FALSE(car->gameObject().activeSelf());
  EXPECT_EQ(loads, 1);
  // The garage cars live on the persistent anchors.
  EXPECT_TRUE(car->IsAlive());
}

TEST(GameManager, ResetAllCarsDestroysThemAtOnce) {
  CoreGame game;
  // Ref turns false once its object is destroyed, where a raw pointer would dangle. No Step
  // follows the reset, so the cars have to go within the call itself.
  Ref<CarCusto> a = AddGarageCar(game, 0, "Q17");
  Ref<CarCusto> b = AddGarageCar(game, 1, "RZ64");
  game.gm().ResetAllCars(Localization::Instance());
  EXPECT_TRUE(game.gm().ownedCars.empty());
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_EQ(game.anchors[0]->transform().childCount(), 0);
}

TEST(GameManager, GarageWithFaderLoadsBehindAHalfDarkScreen) {
  CoreGame game;
  RegisterPlaceholderScenes(game.world().scenes());
  Prefab overlay("Fader", [](GameObject& root) {
    auto* fader = root.AddComponent<FaderManager>();
    GameObject* front = GameObject::Create("Front");
    front->transform().SetParent(&root.transform());
    fader->fadeImageFront = front->AddComponent<ui::Image>();
    GameObject* back = GameObject::Create("Back");
    back->transform().SetParent(&root.transform());
    fader->fadeImageBack = back->AddComponent<ui::Image>();
  });
  Instantiate(overlay);
  game.world().Step(1);
  game.gm().LoadGarageSceneWithFader();
  ASSERT_TRUE(game.world().StepUntil(
      [] { return Engine::Current().scenes().GetActiveScene()->name() == "Garage_Scene"; }, 120));
  // The load came once the front layer reached half dark, after about 0.5 s.
  EXPECT_NEAR(Time::time(), 0.5f, 0.1f);
  // The fader must outlive the scene change it covers.
  EXPECT_NE(FaderManager::instance(), nullptr);
}

TEST(GameManager, SceneChangesUnpauseTheListener) {
  CoreGame game;
  RegisterPlaceholderScenes(game.world().scenes());
  AudioListener::SetPause(true);
  game.world().scenes().LoadScene(scene_names::kGarage);
  game.world().Step(1);
  EXPECT_FALSE(AudioListener::pause());
}

TEST(GameManager, DeveloperModeStartsTheConsole) {
  // The started state can outlast a game, so it is cleared before each of the two and an earlier
  // start can't decide the result.
  DeveloperConsole::Reset();
  CoreOptions o;
  o.prefillDevice = [](PreferenceStore& s) { s.SetInt("DevMode", 1); };
  {
    // The inner scope ends this game before the next is built, as both install the same
    // process-wide services. The second game gets a new preference folder and so no DevMode.
    CoreGame game(o);
    EXPECT_TRUE(DeveloperConsole::IsStarted());
    EXPECT_NE(Console::Current(), nullptr);
  }
  DeveloperConsole::Reset();
  CoreGame game;
  EXPECT_FALSE(DeveloperConsole::IsStarted());
}

}  // namespace
}  // namespace kestrova::testing

namespace kestrova::testing {
namespace {

// A game with a bare prefab, just a CarCusto, registered under each shipped car's garage name, so
// a scan can create a car without its real model. The catalog is static, hence the Clear at the
// end.
struct ScanGame {
  CoreGame game;
  ScanGame() {
    for (const auto& car : game.records().cars)
      TemplateCatalog::Register(Prefab(car->garagePrefab, [](GameObject& root) { root.AddComponent<CarCusto>(); }));
  }
  ~ScanGame() { TemplateCatalog::Clear(); }
  // An anchor of -1 names no place and leaves the choice to the game manager.
  void Scan(const std::string& id, int anchor = -1) {
    game.gm().carScanned = id;
    game.gm().ValidateCarScanned(anchor);
  }
};

TEST(ValidateCarScanned, ANewCarTakesThePreviewOfItselfOrTheFirstFreeAnchor) {
  ScanGame s;
  // Anchors 0 and 1 hold the default cars; a preview of Q58 waits on anchor 5.
  AddGarageCar(s.game, 0, "Q17");
  AddGarageCar(s.game, 1, "RZ64");
  GameObject* preview = GameObject::Create("Q58_Ghost");
  preview->transform().SetParent(&s.game.anchors[5]->transform());
  // Previews sit in ownedCars too; playable = false sets this one apart from the player's own
  // cars.
  preview->AddComponent<CarCusto>()->playable = false;
  s.game.gm().ownedCars.emplace_back(preview->GetComponent<CarCusto>());

  s.Scan("Q58");
  EXPECT_EQ(s.game.prefs().GetInt("Q58_POS", -1), 5);
  EXPECT_EQ(s.game.prefs().GetString("Q58", ""), "OWNED");
  // One child means the owned car replaced the preview and did not join it.
  EXPECT_EQ(s.game.anchors[5]->transform().childCount(), 1);
  EXPECT_EQ(GameObject::Find("Q58_Ghost"), nullptr);
  s.Scan("HL5");
  // Anchors 0, 1 and 5 are taken, so the first free one is 2.
  EXPECT_EQ(s.game.prefs().GetInt("HL5_POS", -1), 2);
  EXPECT_EQ(s.game.gm().carScanned, "");
  EXPECT_EQ(s.game.gm().SelectedCar()->carDefRef->ID, "HL5");
}

TEST(ValidateCarScanned, AnOwnedCarIsSelectedWithItsFirstPaint) {
  ScanGame s;
  AddGarageCar(s.game, 0, "Q17");
  CarCusto* rz = AddGarageCar(s.game, 1, "RZ64");
  // The paint is set to 4 in both the profile and the live car, so the test sees each of them
  // return to 0.
  s.game.profile().SetInt("RZ64_COLOR", 4);
  rz->currentColor = 4;
  s.Scan("RZ64");
  EXPECT_EQ(s.game.gm().carSelectedIndex, 1);
  EXPECT_EQ(s.game.prefs().GetInt("RZ64_COLOR", -1), 0);
  EXPECT_EQ(rz->currentColor, 0);
  EXPECT_TRUE(s.game.world().log().Contains("Car RZ64 already scanned"));
  // Still the two default cars: scanning an owned car adds no second entry.
  EXPECT_EQ(s.game.profile().unlockedCars.size(), 2u);
}

TEST(ValidateCarScanned, AFullGarageStoresNothing) {
  ScanGame s;
  for (const char* id : {"DRN", "Q58", "HL5", "MIRO", "KB2", "X1", "X2"})
    s.game.profile().unlockedCars.emplace_back(id);
  // Two default cars and the seven added above make nine entries, one more than the eight anchors.
  ASSERT_EQ(s.game.profile().unlockedCars.size(), s.game.gm().carAnchors.size() + 1);
  s.Scan("NEW9");
  EXPECT_EQ(s.game.prefs().GetString("NEW9", ""), "");
}

}  // namespace
}  // namespace kestrova::testing
