#include <gtest/gtest.h>

#include "game/core/car_custo.h"
#include "game/core/developer_console.h"
#include "game/core/fader_manager.h"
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
  game.gm().ownedCars.emplace_back(custo);
  return custo;
}

TEST(GameManager, ASecondOneDestroysItselfAndLeavesTheFirstAlone) {
  CoreGame game;
  GameManager* first = GameManager::instance();
  int listeners = game.world().scenes().activeSceneChanged.listenerCount();
  GameObject* other = GameObject::Create("Managers (2)");
  other->AddComponent<GameManager>();
  game.world().Step(1);
  EXPECT_EQ(GameManager::instance(), first);
  EXPECT_EQ(GameObject::Find("Managers (2)"), nullptr);
  EXPECT_EQ(game.world().scenes().activeSceneChanged.listenerCount(), listeners);
}

TEST(GameManager, SelectedCarIsNothingOutsideTheList) {
  CoreGame game;
  GameManager& gm = game.gm();
  CarCusto* car = AddGarageCar(game, 0, "Q17");
  for (int index : {-1, 1, 5}) {
    gm.carSelectedIndex = index;
    EXPECT_EQ(gm.SelectedCar(), nullptr) << index;
  }
  gm.carSelectedIndex = 0;
  EXPECT_EQ(gm.SelectedCar(), car);
  EXPECT_THROW(gm.SelectedChallenge(), std::out_of_range);
  gm.validChallenges = game.records().FindCar("Q17")->challenges;
  gm.challengeSelectedIndex = 1;
  EXPECT_EQ(gm.SelectedChallenge().name, "Q17_Coast_TimeAttack");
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
  DeveloperConsole::Reset();
  CoreOptions o;
  o.prefillDevice = [](PreferenceStore& s) { s.SetInt("DevMode", 1); };
  {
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
