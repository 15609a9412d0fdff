/*
 * Checks the DebugOptions toggles, stored tuning values and console entries, together with the
 * access code that turns developer mode on and off. The options object returned by Current() is
 * shared between tests, so tests that flip a switch flip it back before they end. Values reach the
 * game by several routes: through the profile, through preference keys, and through named console
 * entries that read and write the same fields. DeveloperConsole and TemplateCatalog also hold
 * static state, which the tests using them reset or clear.
 */
#include "game/debug/debug_options.h"

#include <gtest/gtest.h>

#include "game/core/car_custo.h"
#include "game/core/developer_console.h"
#include "game/core/race_outcome.h"
#include "game/core/template_catalog.h"
#include "platform/console.h"
#include "platform/settings.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova::testing {
namespace {

TEST(DebugOptions, SetPlayerAsAITwiceLogsBothFormsAndRestores) {
  LogCapture log;
  DebugOptions& d = DebugOptions::Current();
  bool before = d.playerIsAi;
  d.SetPlayerAsAI();
  // The second call undoes the first, which gives the two messages below and leaves the shared
  // switch as it was found.
  d.SetPlayerAsAI();
  EXPECT_EQ(d.playerIsAi, before);
  auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].message, "Player car is now AI controlled");
  EXPECT_EQ(entries[1].message, "Player car is no longer AI controlled");
}

TEST(DebugOptions, UnlockAllChallengesLogsTheToggle) {
  LogCapture log;
  DebugOptions& d = DebugOptions::Current();
  bool before = d.allChallengesUnlocked;
  d.UnlockAllChallenges();
  EXPECT_NE(d.allChallengesUnlocked, before);
  EXPECT_TRUE(log.Contains("Toggling challenges"));
  // Toggles back so that the unlocked state does not reach later tests.
  d.UnlockAllChallenges();
}

TEST(DebugOptions, CreateGhostMakesEveryResultRecordAGhost) {
  CoreGame game;
  DebugOptions& d = DebugOptions::Current();
  int ghosts = 0;
  Subscription s = game.profile().onGhostRecordEvent.Subscribe([&] { ++ghosts; });
  ChallengeDefinition c;
  c.name = "T_Speed";
  c.type = ChallengeType::TOP_SPEED;
  // With the switch off, even the first result for this challenge raises no ghost event.
  game.profile().AddChallengeScore(c, 150, false);
  EXPECT_EQ(ghosts, 0);
  d.CreateGhost();
  // 140 is lower than the 150 already stored, yet it raises the event because the switch is on.
  game.profile().AddChallengeScore(c, 140, false);
  EXPECT_EQ(ghosts, 1);
  // Switches ghost recording off again for the tests that follow.
  d.CreateGhost();
}

TEST(DebugOptions, PointsCrossingTheBonusThresholdPlaceTheBonusCar) {
  // The bonus car's garage prefab has to be in the catalog before the points are raised, and is
  // reduced here to the one component this test gives it. The catalog is static, hence the Clear
  // at the end.
  TemplateCatalog::Register(Prefab("KB2_Garage", [](GameObject& root) { root.AddComponent<CarCusto>(); }));
  CoreGame game;
  DebugOptions& d = DebugOptions::Current();
  std::vector<std::string> changed;
  Subscription s = d.OnPropertyChanged.Subscribe([&](const std::string& name) { changed.push_back(name); });
  d.SetPoints(5000);
  EXPECT_EQ(d.Points(), 5000);
  EXPECT_EQ(game.prefs().GetInt("Points", 0), 5000);
  // A single jump to 5000 sets both unlock flags and stores the car as owned under its own key.
  EXPECT_TRUE(game.profile().velisaJustUnlocked);
  EXPECT_TRUE(game.profile().colorJustUnlocked);
  EXPECT_EQ(game.prefs().GetString("KB2", ""), "OWNED");
  // Listeners hear of the change once, by property name, despite the unlocks that come with it.
  EXPECT_EQ(changed, (std::vector<std::string>{"Points"}));
  TemplateCatalog::Clear();
}

TEST(DebugOptions, TuningValuesAreStoredOnTheProfile) {
  CoreGame game;
  DebugOptions& d = DebugOptions::Current();
  d.SetSteeringWheelMultiplier(2.25f);
  d.SetMinSteerAngleForGasDim(12);
  d.SetGasCoeffAtMaxSteerAngle(0.4f);
  EXPECT_FLOAT_EQ(game.profile().steeringWheelInputMult, 2.25f);
  // The preference key differs from both the setter's name and the profile field's name.
  EXPECT_FLOAT_EQ(game.prefs().GetFloat("SteeringWheelSensi", 0), 2.25f);
  EXPECT_FLOAT_EQ(game.prefs().GetFloat("MinSteerAngleForGasDim", 0), 12);
  EXPECT_FLOAT_EQ(game.prefs().GetFloat("GasCoeffAtMaxSteerAngle", 0), 0.4f);
}

TEST(DebugOptions, ConsoleEntriesReadAndWriteTheSwitches) {
  DeveloperConsole::Reset();
  DebugOptions& d = DebugOptions::Current();
  // The entries are offered before Start, and the console is fetched only afterwards, because the
  // reference below needs a current console to exist.
  DeveloperConsole::Offer([&d](Console& c) { d.RegisterInto(c); });
  DeveloperConsole::Start();
  Console& console = *Console::Current();
  for (const char* name : {"Points",
                           "skyBoxActive",
                           "carRendererActive",
                           "shadows",
                           "roadsActive",
                           "extrasActive",
                           "rocksActive",
                           "vegetationActive",
                           "sidesActive",
                           "forwardDeferred",
                           "Sensitivity",
                           "Gravity",
                           "SteeringWheelMultiplier",
                           "MinSteerAngleForGasDim",
                           "GasCoeffAtMaxSteerAngle",
                           "UnloadingMargin",
                           "LoadingBehindDistance",
                           "LoadingForwardDistance",
                           "UnlockAllChallenges",
                           "SetPlayerAsAI",
                           "CreateGhost"})
    EXPECT_TRUE(console.Has(name)) << name;
  console.Execute("LoadingForwardDistance 350");
  EXPECT_FLOAT_EQ(d.LoadingForwardDistance, 350);
  console.Execute("vegetationActive off");
  // This entry's name differs from its field: "vegetationActive" writes plantsActive.
  EXPECT_FALSE(d.plantsActive);
  // Written again so that "off" and 350 do not stay in the shared options.
  console.Execute("vegetationActive on");
  console.Execute("LoadingForwardDistance 200");
  DeveloperConsole::Reset();
}

TEST(DeveloperMode, TheAccessCodeTogglesDevModeExactly) {
  DeveloperConsole::Reset();
  CoreGame game;
  std::string code = Settings::GetString("developerAccessCode");
  ASSERT_EQ(code.size(), 12u);
  // The match is on the whole code: 11 of its 12 characters fail, and so does the full code with
  // one character added.
  EXPECT_FALSE(DebugOptions::EnterAccessCode(code.substr(0, 11)));
  EXPECT_FALSE(DebugOptions::EnterAccessCode(code + "x"));
  EXPECT_FALSE(DebugOptions::IsDeveloperMode());
  EXPECT_TRUE(DebugOptions::EnterAccessCode(code));
  // The fallback is the opposite of the expected value, here and below, so a missing key would
  // fail the check instead of passing as a stored one.
  EXPECT_EQ(game.prefs().GetInt("DevMode", 0), 1);
  EXPECT_TRUE(DeveloperConsole::IsStarted());
  // A correct code returns true whichever way it toggles; this second entry turns the mode off.
  EXPECT_TRUE(DebugOptions::EnterAccessCode(code));
  EXPECT_EQ(game.prefs().GetInt("DevMode", 1), 0);
  DeveloperConsole::Reset();
}

TEST(DeveloperMode, ARunInDeveloperModeSavesNothing) {
  CoreGame game;
  DebugOptions::SetSessionDeveloperMode(true);
  EXPECT_TRUE(DebugOptions::IsDeveloperMode());
  // The session switch makes IsDeveloperMode true without writing the key that the access code
  // stores.
  EXPECT_FALSE(game.prefs().HasKey("DevMode"));
  DebugOptions::SetSessionDeveloperMode(false);
  EXPECT_FALSE(DebugOptions::IsDeveloperMode());
}

}  // namespace
}  // namespace kestrova::testing
