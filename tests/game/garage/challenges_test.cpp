/*
 * Checks the garage's challenge cards against the shipped records: which are open, what they show,
 * and how clicks and keys lead from a card to the loading scene. Each test builds its own
 * GarageGame, so completions, scores and stored answers do not carry over. Tests that want the
 * cards straight away store the privacy answer first, because OpenChallengeSelection otherwise
 * raises the privacy pop-up. Direct calls on the screen are checked at once, while button presses,
 * keys and car selections get frames to take effect.
 */
#include <gtest/gtest.h>

#include "game/core/profile_keys.h"
#include "game/core/scene_names.h"
#include "game/core/string_extensions.h"
#include "game/garage/challenge_selection_panel.h"
#include "game/startup/splash_screen.h"
#include "platform/ui.h"
#include "tests/game/garage/garage_fixture.h"

namespace kestrova::testing {
namespace {

// The answer is written before the world and its managers exist, so the first
// OpenChallengeSelection already finds it.
GarageOptions PrivacyAccepted() {
  return {.prefill = [](PreferenceStore& prefs) { prefs.SetString("PrivacyOK", "true"); }};
}

ChallengeSelectionPanel& Panel(GarageGame& game) {
  return *game.screen().challengeSelecPanel->GetComponentInChildren<ChallengeSelectionPanel>(true);
}

// The chain: a card opens when the one before it is completed; cards 0 and 3 are always open.
TEST(ChallengeSelection, CardsUnlockInAChain) {
  GarageGame game(PrivacyAccepted());
  const auto& challenges = game.gm().SelectedCar()->carDefRef->challenges;
  // The cases below index challenges up to 3 and list five cards each, so a shorter list must stop
  // the test here.
  ASSERT_GE(challenges.size(), 5u);
  struct Case {
    std::vector<int> completed;
    std::vector<bool> open;  // per card
  };
  // With only challenge 1 completed, card 2 opens, but card 1 stays locked because challenge 0 is
  // not done. With 0, 1 and 3 completed, they open cards 1, 2 and 4 in turn.
  const Case cases[] = {
      {{}, {true, false, false, true, false}},
      {{1}, {true, false, true, true, false}},
      {{0, 1, 3}, {true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    // One game serves all cases, so the completions of the previous case must go before the panel
    // is opened again.
    game.profile().challengeCompletion.clear();
    for (int i : c.completed) game.profile().challengeCompletion.push_back(challenges[i]->name);
    game.screen().OpenChallengeSelection();
    ChallengeSelectionPanel& panel = Panel(game);
    for (std::size_t i = 0; i < c.open.size(); ++i) {
      ChallengeButton& card = *panel.challengeButtons[i];
      const bool open = c.open[i];
      EXPECT_EQ(card.button->interactable, open) << i;
      EXPECT_FLOAT_EQ(card.cg->alpha, open ? 1.0f : 0.5f) << i;
      // The scene name picks the picture set, coast or circuit, the lock state picks its normal or
      // locked version, and the track variant is the index within it.
      const bool coast = challenges[i]->sceneName.find("Coast") != std::string::npos;
      const auto& pictures =
          open ? (coast ? panel.coastBg : panel.circuitBg) : (coast ? panel.coastBgLocked : panel.circuitBgLocked);
      EXPECT_EQ(card.trackImage->sprite, pictures[challenges[i]->trackVariant()]) << i;
      EXPECT_FLOAT_EQ(card.transform().localScale().x, open ? panel.unlockedSize : panel.lockedSize) << i;
    }
    game.screen().CloseChallengeSelection();
  }
}

TEST(ChallengeSelection, CardsShowTheObjectiveOrTheBestResultAndExtraCardsHide) {
  GarageGame game(PrivacyAccepted());
  CarCusto& car = *game.gm().SelectedCar();
  const auto& challenges = car.carDefRef->challenges;
  // Completion and score are separate entries under the same challenge name; this card needs both,
  // one to count as done and one to have a best result to show.
  game.profile().challengeCompletion = {challenges[0]->name};
  game.profile().challengeScores[challenges[0]->name] = 95.5f;
  game.screen().OpenChallengeSelection();
  ChallengeSelectionPanel& panel = Panel(game);
  EXPECT_TRUE(game.screen().challengeSelecPanel->activeSelf());
  EXPECT_EQ(game.gm().challengeSelectedIndex, -1);
  ChallengeButton& done = *panel.challengeButtons[0];
  EXPECT_TRUE(done.stamp->activeSelf());
  EXPECT_EQ(done.objectiveTitle->text, StringExtensions::Localize("ChallengeSelection.Best"));
  EXPECT_EQ(done.objective->text, game.profile().GetFormattedChallengeScore(*challenges[0], &car));
  // Card 3 is open without any completion, so it shows how an open card looks before it has a
  // result.
  ChallengeButton& open = *panel.challengeButtons[3];
  EXPECT_FALSE(open.stamp->activeSelf());
  EXPECT_EQ(open.objectiveTitle->text, StringExtensions::Localize("ChallengeSelection.Objective"));
  EXPECT_EQ(open.objective->text, challenges[3]->FormattedTargetScore());
  // Position 0 means the text starts with the track name and "Section "; what follows is left
  // open.
  EXPECT_EQ(open.trackName->text.find(StringExtensions::Localize(challenges[3]->trackName) + "\nSection "), 0u);
  EXPECT_EQ(open.challName->text, StringExtensions::Localize(challenges[3]->challengeName));
  // Five challenges on six cards: the sixth hides.
  EXPECT_EQ(challenges.size(), 5u);
  EXPECT_FALSE(panel.challengeButtons[5]->gameObject().activeSelf());
  // Fewer cards than challenges: only the cards are filled.
  panel.SetChallenges(
      {challenges[0], challenges[1], challenges[2], challenges[3], challenges[4], challenges[0], challenges[1]});
  // Seven entries were passed: the sixth, challenges[0] again, brings back the card hidden above,
  // and the seventh has no card to go to.
  EXPECT_TRUE(panel.challengeButtons[5]->gameObject().activeSelf());
}

TEST(ChallengeSelection, HeadingJoinsTheCarGroup) {
  GarageGame game(PrivacyAccepted());
  CarCusto& car = *game.gm().SelectedCar();
  // The group is set on a local copy, so the shipped record stays as it is.
  CarDefinition grouped = *car.carDefRef;
  grouped.carGroup = {game.records().FindCar("DRN"), game.records().FindCar("HL5")};
  car.carDefRef = &grouped;
  game.screen().OpenChallengeSelection();
  EXPECT_EQ(Panel(game).carName->text, "Choose a challenge for the " + grouped.carNameText + " & DRN Coupé & " +
                                           game.records().FindCar("HL5")->carNameText);
  game.screen().CloseChallengeSelection();
  // The copy is destroyed before the game is, so the car must point at the shipped record again
  // before the scope ends.
  car.carDefRef = game.records().FindCar(grouped.ID);
}

TEST(ChallengeSelection, PrivacyIsAskedFirstAndAcceptingOpensThePanel) {
  GarageGame game;
  GarageUIManager& screen = game.screen();
  screen.OpenChallengeSelection();
  auto* privacy = GameObject::FindObjectOfType<SplashPrivacyPopup>();
  ASSERT_NE(privacy, nullptr);
  EXPECT_FALSE(screen.challengeSelecPanel->activeSelf());
  screen.OpenChallengeSelection();  // one is already up: nothing more
  EXPECT_EQ(GameObject::FindObjectsOfType<SplashPrivacyPopup>().size(), 1u);
  privacy->cancelButton->Press();
  game.world().Step(1);
  EXPECT_EQ(GameObject::FindObjectOfType<SplashPrivacyPopup>(), nullptr);
  // The default is "false" too, so this holds whether cancelling stores a refusal or stores
  // nothing.
  EXPECT_EQ(PlayerPrefs::GetString("PrivacyOK", "false"), "false");
  EXPECT_FALSE(screen.challengeSelecPanel->activeSelf());

  screen.OpenChallengeSelection();
  // A refusal is not final: the next attempt asks again, and accepting opens the panel without
  // another OpenChallengeSelection call.
  GameObject::FindObjectOfType<SplashPrivacyPopup>()->confirmButton->Press();
  game.world().Step(1);
  EXPECT_EQ(PlayerPrefs::GetString("PrivacyOK", "false"), "true");
  EXPECT_TRUE(screen.challengeSelecPanel->activeSelf());
  EXPECT_TRUE(screen.infoPopup->activeSelf());  // the one-time "Challenge" pop-up
}

TEST(ChallengeSelection, TheChallengesButtonIsGreyForAPreviewAndAHintWithoutACar) {
  GarageOptions options = PrivacyAccepted();
  options.load = false;
  GarageGame game(options);
  game.world().Step(1);
  // An announced date for a car the player does not own puts a preview of it in the garage.
  game.profile().carUnlockDate = {{"DRN", DateTime{}}};
  game.Refill();
  // Before the selection is restored there is no car: the hint shows instead.
  game.world().scenes().LoadScene(std::string(scene_names::kGarage));
  // LoadGarage would step on until a car is selected; two frames leave the selection at -1, which
  // is the state wanted here.
  game.world().Step(2);
  auto* button = game.screen().challengeSelecButton->GetComponent<ChallengeSelectButton>();
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(game.gm().carSelectedIndex, -1);
  EXPECT_TRUE(button->carSelectText->activeSelf());
  EXPECT_FALSE(button->challengeText->gameObject().activeSelf());
  EXPECT_FALSE(button->but->enabled());

  game.carousel().SelectCar(*game.CarWithId("DRN"));
  game.world().Step(1);
  // The two flags differ: a disabled button means no car is selected, an enabled one that is not
  // interactable means the selected car is only a preview.
  EXPECT_TRUE(button->but->enabled());
  EXPECT_FALSE(button->but->interactable);
  EXPECT_LT(button->img->color.r, 1.0f);
  game.carousel().SelectCar(*game.CarWithId("Q17"));
  game.world().Step(1);
  EXPECT_TRUE(button->but->interactable);
  EXPECT_EQ(button->img->color, Color::white());
}

TEST(ChallengeSelection, ChoosingWrapsAndStartingLoadsTheRace) {
  GarageGame game(PrivacyAccepted());
  GarageUIManager& screen = game.screen();
  screen.OpenChallengeSelection();
  const int n = static_cast<int>(game.gm().validChallenges.size());
  // Valid indices run from 0 to n - 1, so n is the first one outside.
  screen.SelectChallenge(n);  // outside: ignored
  EXPECT_EQ(game.gm().challengeSelectedIndex, -1);
  screen.SelectChallenge(0);
  screen.PreviousChallenge();
  // With five challenges, going back from 0 gives 4, and going forward from 4 gives 0.
  EXPECT_EQ(game.gm().challengeSelectedIndex, n - 1);
  screen.NextChallenge();
  EXPECT_EQ(game.gm().challengeSelectedIndex, 0);

  screen.StartTestDrive();
  EXPECT_TRUE(game.world().log().Contains("load test drive scene"));
  // The wrap above ended on challenge 0, so its scene is the one to be loaded.
  EXPECT_EQ(game.gm().raceTrackID, game.gm().validChallenges[0]->sceneName);
  // The change of scene takes a number of frames, so the test steps up to 200 times and stops at
  // the loading scene, before the race itself.
  ASSERT_TRUE(game.world().StepUntil(
      [] { return Engine::Current().scenes().GetActiveScene()->name() == scene_names::kLoading; }, 200));
}

// Enter opens the cards, Right skips locked cards, Escape closes the top panel first.
TEST(ChallengeSelection, KeyboardOpensChoosesAndCloses) {
  GarageGame game(PrivacyAccepted());
  auto press = [&](KeyCode key) {
    game.world().input().PressKey(key);
    game.world().Step(2);
  };
  press(KeyCode::Return);
  ASSERT_TRUE(game.screen().challengeSelecPanel->activeSelf());
  ASSERT_TRUE(game.screen().infoPopup->activeSelf());
  press(KeyCode::Escape);  // the one-time pop-up goes first
  EXPECT_FALSE(game.screen().infoPopup->activeSelf());
  EXPECT_TRUE(game.screen().challengeSelecPanel->activeSelf());
  // Nothing completed: cards 0 and 3 are the open ones.
  std::vector<int> chosen;
  for (int i = 0; i < 3; ++i) {
    press(KeyCode::RightArrow);
    chosen.push_back(game.gm().challengeSelectedIndex);
  }
  // From no choice, Right goes to 0, then past the locked 1 and 2 to 3, then past 4 and round to
  // 0.
  EXPECT_EQ(chosen, (std::vector<int>{0, 3, 0}));
  press(KeyCode::Escape);
  EXPECT_FALSE(game.screen().challengeSelecPanel->activeSelf());
  const int selected = game.gm().carSelectedIndex;
  // With the panel closed, the arrows switch cars instead of challenges.
  press(KeyCode::LeftArrow);
  game.SettleCamera();
  EXPECT_NE(game.gm().carSelectedIndex, selected);
}

}  // namespace
}  // namespace kestrova::testing
