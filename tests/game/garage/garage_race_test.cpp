#include <gtest/gtest.h>

#include "game/core/fader_manager.h"
#include "game/core/scene_names.h"
#include "game/race/race_launch.h"
#include "game/race/race_sequence_manager.h"
#include "game/scenes/race/race_session.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "tests/game/garage/garage_fixture.h"

namespace kestrova::testing {
namespace {

// Starts the selected car's first challenge from its card and steps until the drive.
::testing::AssertionResult DriveTheFirstChallenge(GarageGame& game) {
  game.screen().OpenChallengeSelection();
  game.screen().SelectChallenge(0);
  game.screen().StartTestDrive();
  const bool driving = game.world().StepUntil(
      [] {
        RaceSequenceManager* race = RaceSequenceManager::instance();
        return race && race->current() == RaceSequence::DRIVE;
      },
      3000, 0.02f);
  return driving ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the drive never started";
}

// A challenge chosen in the garage runs its race with the car in its chosen paint (the race's
// material), and the run comes back to the garage with the cars standing again.
TEST(GarageRace, AChallengeRunsItsRaceAndComesBackToTheGarage) {
  GarageGame game(ReadyToRace());
  PhysicsWorld physics(game.world().engine());
  game.LoadGarage();
  CarCusto& car = *game.gm().SelectedCar();
  game.screen().SwitchColor(2);
  auto* script = game.gm().gameObject().AddComponent<RaceScript>();
  script->maxTime = 2;

  ASSERT_TRUE(DriveTheFirstChallenge(game));
  EXPECT_FALSE(car.gameObject().activeInHierarchy());  // the garage's cars wait out of sight
  RaceLaunch* launch = RaceLaunch::instance();
  ASSERT_TRUE(launch && launch->playerCar);
  auto* raced = launch->playerCar->GetComponentInChildren<CarCusto>();
  ASSERT_NE(raced, nullptr);
  EXPECT_EQ(raced->currentColor, 2);
  ASSERT_TRUE(raced->mesh);
  EXPECT_EQ(raced->mesh->materials[0]->name, car.carDefRef->carPaints[2].racePaintMat);

  ASSERT_TRUE(game.world().StepUntil(
      [] { return Engine::Current().scenes().GetActiveScene()->name() == scene_names::kGarage; }, 3000, 0.02f));
  game.world().Step(5);
  EXPECT_TRUE(car.gameObject().activeInHierarchy());
  EXPECT_EQ(game.gm().SelectedCar(), &car);
  EXPECT_EQ(car.mesh->materials[0]->name, car.carDefRef->carPaints[2].garagePaintMat);
}

// Back to the garage from the pause menu: the garage is lit, its car chosen and its car panel
// shown, as after a finished race.
TEST(GarageRace, ThePauseMenusGarageButtonBringsTheGarageBackAsItWas) {
  GarageGame game(ReadyToRace());
  PhysicsWorld physics(game.world().engine());
  game.LoadGarage();
  game.gm().gameObject().AddComponent<RaceScript>()->maxTime = 60;
  ASSERT_TRUE(DriveTheFirstChallenge(game));
  RaceSequenceManager::instance()->PauseGame();
  game.world().Step(2);
  GameObject* quit = GameObject::Find("Garage");
  ASSERT_NE(quit, nullptr);
  quit->GetComponent<ui::Button>()->Press();
  ASSERT_TRUE(game.world().StepUntil(
      [] { return Engine::Current().scenes().GetActiveScene()->name() == scene_names::kGarage; }, 3000, 0.02f));
  game.world().StepSeconds(3, 0.02f);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  FaderManager* fader = FaderManager::instance();
  ASSERT_NE(fader, nullptr);
  EXPECT_FALSE(fader->fadeImageBack && fader->fadeImageBack->gameObject().activeInHierarchy()) << "still dimmed";
  EXPECT_GE(game.gm().carSelectedIndex, 0);
  EXPECT_TRUE(game.screen().carInfoPanel->activeSelf());
}

}  // namespace
}  // namespace kestrova::testing
