/*
 * Checks the player profile: what it loads from the device store, which scores and points it
 * accepts, the bonus car, controls, unlock dates and language. Each test builds its own CoreGame,
 * whose construction already runs the profile's load, so stored values go in through CoreOptions
 * first. The test then calls the profile and compares its fields with the preference store, the
 * recorded leaderboard reports and the log. The race outcome source, template catalog, remote
 * settings, localization and environment variables are shared by the whole process, so tests that
 * change them have to put them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "game/core/car_custo.h"
#include "game/core/race_outcome.h"
#include "game/core/template_catalog.h"
#include "platform/analytics.h"
#include "platform/localization.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova::testing {
namespace {

// Looks at the list in memory only; tests that care about the stored "OWNED" entry check the
// preference store separately.
bool Owns(const PlayerData& p, const std::string& id) {
  for (const CarPlayerValues& v : p.unlockedCars)
    if (v.carID == id) return true;
  return false;
}

// The outcome of the "running race" that AddChallengeScore reads.
struct Outcome {
  explicit Outcome(bool won) : won(won) {
    // The lambda keeps a pointer to this object, so the source is valid only while the Outcome
    // stays alive in its place.
    RaceOutcome::SetSource([this] { return this->won; });
  }
  // Clears the source instead of restoring an earlier one. Two overlapping Outcomes therefore do
  // not nest: when the inner one ends, the outer one has no source either.
  ~Outcome() { RaceOutcome::SetSource(nullptr); }
  bool won;
};

ChallengeDefinition Timed(const std::string& name, ChallengeType type = ChallengeType::TIME_ATTACK) {
  ChallengeDefinition c;
  c.name = name;
  c.type = type;
  // Lower is better even when the type is a speed challenge; a test whose result depends on the
  // direction has to set this itself.
  c.higherScoreIsBetter = false;
  c.pointsOnCompletion = 100;
  return c;
}

TEST(Profile, FirstStartOwnsTheDefaultCarsOnly) {
  CoreGame game;
  const PlayerData& p = game.profile();
  const auto& defaults = game.records().globalParams.defaultUnlockedCarIDs;
  // Stops the test here on a size mismatch, since the loop indexes both lists by position.
  ASSERT_EQ(p.unlockedCars.size(), defaults.size());
  for (std::size_t i = 0; i < defaults.size(); ++i) {
    EXPECT_EQ(p.unlockedCars[i].carID, defaults[i]);
    EXPECT_EQ(p.unlockedCars[i].colorIndex, 0);
    EXPECT_EQ(p.unlockedCars[i].garagePositionIndex, static_cast<int>(i));
    EXPECT_EQ(game.prefs().GetString(defaults[i], ""), "OWNED");
    // The fallback is -1 because 0 is a real garage position; a missing key would otherwise pass
    // for the first car.
    EXPECT_EQ(game.prefs().GetInt(defaults[i] + "_POS", -1), static_cast<int>(i));
  }
  EXPECT_FALSE(Owns(p, game.records().globalParams.bonusCarID));
  EXPECT_EQ(p.totalPoints, 0);
  EXPECT_EQ(p.completedChallenges, 0);
  EXPECT_EQ(p.totalChallenges, static_cast<int>(game.records().challenges.size()));
  EXPECT_EQ(VehicleSettings::Get().mobileController, VehicleSettings::MobileController::TouchScreen);
  EXPECT_FLOAT_EQ(p.steeringWheelInputMult, 1.5f);
  EXPECT_FLOAT_EQ(p.minSteerAngleForGasDim, 10);
  EXPECT_FLOAT_EQ(p.gasCoeffAtMaxSteerAngle, 0.5f);
  // The free paints of the ladder are unlocked at 0 points.
  EXPECT_EQ(p.unlockedColors, (std::vector<std::string>{"White", "Black"}));
  EXPECT_TRUE(game.world().log().Contains("Loading from 7 definitions"));
}

TEST(Profile, LoadRestoresScansScoresAndCompletions) {
  CoreOptions o;
  // The load has run by the time the constructor returns, so writing these keys after building the
  // game would be too late.
  o.prefillDevice = [](PreferenceStore& s) {
    s.SetString("DRN", "OWNED");
    s.SetInt("DRN_COLOR", 3);
    s.SetInt("DRN_POS", 4);
    s.SetFloat("DRN_Circuit_Race", 95.5f);
    s.SetInt("DRN_Circuit_Race_completed", 1);
    s.SetFloat("Q17_Circuit_TopSpeed", 180.0f);  // a score without a completion
    s.SetInt("Points", 150);
    s.SetInt("ControlMode", 3);
  };
  CoreGame game(o);
  const PlayerData& p = game.profile();
  // Only DRN is stored as owned, so the two entries before it are the default cars, which a
  // profile gets even when the store does not list them.
  ASSERT_EQ(p.unlockedCars.size(), 3u);
  EXPECT_EQ(p.unlockedCars[2].carID, "DRN");
  EXPECT_EQ(p.unlockedCars[2].colorIndex, 3);
  EXPECT_EQ(p.unlockedCars[2].garagePositionIndex, 4);
  EXPECT_FLOAT_EQ(p.challengeScores.at("DRN_Circuit_Race"), 95.5f);
  EXPECT_FLOAT_EQ(p.challengeScores.at("Q17_Circuit_TopSpeed"), 180.0f);
  EXPECT_EQ(p.challengeCompletion, (std::vector<std::string>{"DRN_Circuit_Race"}));
  EXPECT_EQ(p.completedChallenges, 1);
  EXPECT_EQ(p.totalPoints, 150);
  // 150 points reach the third paint but not a fourth.
  EXPECT_EQ(p.unlockedColors, (std::vector<std::string>{"White", "Black", "Red"}));
  EXPECT_EQ(VehicleSettings::Get().mobileController, VehicleSettings::MobileController::SteeringWheel);
}

TEST(Profile, LadderStopsAtTheFirstThresholdAbove) {
  CoreGame game;
  PlayerData& p = game.profile();
  GlobalGameParams ladder;
  // 200 stands after 300 on purpose of the check below: at 250 points, a walk that merely skipped
  // unreached entries would return "Blue" as well.
  ladder.unlocks = {{0, "White"}, {100, "Red"}, {300, "Bonus_Car"}, {200, "Blue"}};
  p.gParams = &ladder;
  p.totalPoints = 250;
  p.PopulateUnlockedItems();
  // "Blue" (200) sits after a higher threshold and waits for it.
  EXPECT_EQ(p.unlockedItems, (std::vector<std::string>{"White", "Red"}));
  // Exactly 300 counts as reached. That opens "Bonus_Car" and, behind it, "Blue". The list is
  // rebuilt on each call, so "White" and "Red" do not appear twice.
  p.totalPoints = 300;
  p.PopulateUnlockedItems();
  EXPECT_EQ(p.unlockedItems, (std::vector<std::string>{"White", "Red", "Bonus_Car", "Blue"}));
  // The colour list takes the same ladder order but leaves out the bonus car, which is not a
  // paint.
  EXPECT_EQ(p.unlockedColors, (std::vector<std::string>{"White", "Red", "Blue"}));
  EXPECT_TRUE(p.IsIDUnlocked("Bonus_Car"));
}

TEST(ProfileScores, ATimeUnderThirtySecondsIsRefused) {
  CoreGame game;
  // The race counts as won, so the missing completion and points below come from the refused time
  // and not from a defeat.
  Outcome won(true);
  PlayerData& p = game.profile();
  ChallengeDefinition c = Timed("T_Attack");
  p.AddChallengeScore(c, 29.99f, true);
  EXPECT_FALSE(p.challengeScores.count("T_Attack"));
  EXPECT_FALSE(p.IsChallengeCompleted(c));
  EXPECT_EQ(p.totalPoints, 0);
  EXPECT_TRUE(game.leaderboards().reports.empty());
  EXPECT_TRUE(game.world().log().Contains(
      "This score is a time of under 30 seconds, it is either a bug or cheating; ignore it."));

  // The limit itself is allowed: 29.99 is refused, 30.0 is stored and completes the challenge.
  p.AddChallengeScore(c, 30.0f, true);
  EXPECT_FLOAT_EQ(p.challengeScores.at("T_Attack"), 30.0f);
  EXPECT_TRUE(p.IsChallengeCompleted(c));

  // The rule is for times only: a speed of 20 km/h stands.
  ChallengeDefinition speed = Timed("T_Speed", ChallengeType::TOP_SPEED);
  speed.higherScoreIsBetter = true;
  p.AddChallengeScore(speed, 20.0f, false);
  EXPECT_FLOAT_EQ(p.challengeScores.at("T_Speed"), 20.0f);
}

TEST(ProfileScores, ImpossibleResultsNeverEnterTheProfile) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (bool timeValue : {true, false}) {
    // NaN compares false with every number, so a plain "too low or too high" test would let it
    // through. 1e9 and 3.0e38 are finite but still beyond the accepted range.
    for (float score : {nan, inf, -inf, -5.0f, 1e9f, 3.0e38f}) {
      // A new game for each of the twelve combinations, so that a log line or stored score from
      // one cannot satisfy the checks of the next.
      CoreGame game;
      Outcome won(true);
      PlayerData& p = game.profile();
      ChallengeDefinition c = Timed("T_Any", timeValue ? ChallengeType::RACE : ChallengeType::TOP_SPEED);
      c.higherScoreIsBetter = !timeValue;
      p.AddChallengeScore(c, score, timeValue);
      EXPECT_FALSE(p.challengeScores.count("T_Any")) << score;
      EXPECT_FALSE(game.prefs().HasKey("T_Any")) << score;
      EXPECT_EQ(p.totalPoints, 0) << score;
      EXPECT_TRUE(game.leaderboards().reports.empty()) << score;
      // As a time, -5 is also under 30 seconds, yet this is the message expected for it.
      EXPECT_TRUE(game.world().log().Contains("This score is not a possible result")) << score;
      // A real result is still taken, and beats nothing stored before.
      p.AddChallengeScore(c, 95.25f, timeValue);
      EXPECT_FLOAT_EQ(p.challengeScores.at("T_Any"), 95.25f);
      ASSERT_EQ(game.leaderboards().reports.size(), 1u);
      // Times are reported in hundredths of a second, 95.25 becoming 9525; speeds lose their
      // fraction, 95.25 becoming 95. The single report also shows that the refused score sent
      // nothing.
      EXPECT_EQ(game.leaderboards().reports[0].value, timeValue ? 9525 : 95);
    }
  }
}

// One attempt against a stored best of 65.0, with the best expected afterwards and the number of
// high score events.
struct BetterCase {
  float score;
  bool won;
  float expectedBest;
  int expectedEvents;
};

// Against 65.0, a won 64.5 is stored and raises the event, and 66.0 does neither. A won tie at
// 65.0 raises the event though the value stays. A lost 64.5 is still stored as the best, but
// without an event.
TEST(ProfileScores, LowerIsBetterKeepsTheBestAndTiesCount) {
  for (BetterCase k : {BetterCase{64.5f, true, 64.5f, 1}, BetterCase{66.0f, true, 65.0f, 0},
                       BetterCase{65.0f, true, 65.0f, 1}, BetterCase{64.5f, false, 64.5f, 0}}) {
    CoreOptions o;
    o.prefillDevice = [](PreferenceStore& s) { s.SetFloat("T_Delivery", 65.0f); };
    CoreGame game(o);
    PlayerData& p = game.profile();
    ChallengeDefinition c = Timed("T_Delivery", ChallengeType::DELIVERY);
    p.challengeScores["T_Delivery"] = 65.0f;  // as Load reads it for a challenge of the records
    int events = 0;
    Subscription s = p.onHighScoreEvent.Subscribe([&] { ++events; });
    Outcome outcome(k.won);
    p.AddChallengeScore(c, k.score, true);
    EXPECT_FLOAT_EQ(p.challengeScores.at("T_Delivery"), k.expectedBest) << k.score;
    EXPECT_FLOAT_EQ(game.prefs().GetFloat("T_Delivery", 0), k.expectedBest) << k.score;
    EXPECT_EQ(events, k.expectedEvents) << k.score << (k.won ? " won" : " lost");
  }
}

TEST(ProfileScores, AFirstWinAddsPointsOnce) {
  CoreGame game;
  PlayerData& p = game.profile();
  ChallengeDefinition c = Timed("T_Attack");
  c.pointsOnCompletion = 120;
  {
    // The inner block ends this outcome, which clears the source, before the winning one installs
    // its own.
    Outcome lost(false);
    p.AddChallengeScore(c, 80, true);
  }
  EXPECT_EQ(p.totalPoints, 0);
  Outcome won(true);
  p.AddChallengeScore(c, 70, true);
  // A better time on a challenge already completed: the total stays at 120 instead of going to
  // 240.
  p.AddChallengeScore(c, 60, true);
  EXPECT_EQ(p.totalPoints, 120);
  EXPECT_EQ(p.completedChallenges, 1);
  EXPECT_EQ(game.prefs().GetInt("T_Attack_completed", 0), 1);
  EXPECT_EQ(game.prefs().GetInt("Points", 0), 120);
  EXPECT_EQ(game.world().log().Count("Challenge newly completed !"), 1);
  // Reaching 100 points unlocked the third paint.
  EXPECT_TRUE(p.colorJustUnlocked);
}

TEST(ProfileScores, ScoresAreReportedUnlessPrivate) {
  CoreGame game;
  PlayerData& p = game.profile();
  // Both scores are reported although the race is lost; reporting does not depend on winning.
  Outcome lost(false);
  ChallengeDefinition c = Timed("T_Attack");
  p.AddChallengeScore(c, 75.5f, true);
  ChallengeDefinition speed = Timed("T_Speed", ChallengeType::TOP_SPEED);
  p.AddChallengeScore(speed, 212.46f, false);
  ASSERT_EQ(game.leaderboards().reports.size(), 2u);
  // No country is stored in this game, so the leaderboard id gets the default suffix "_BE".
  EXPECT_EQ(game.leaderboards().reports[0].id, "T_Attack_BE");
  EXPECT_EQ(game.leaderboards().reports[0].value, 7550);
  EXPECT_EQ(game.leaderboards().reports[1].id, "T_Speed_BE");
  EXPECT_EQ(game.leaderboards().reports[1].value, 212);
  EXPECT_TRUE(game.world().log().Contains(
      "Request to report score to leaderboard with GID= T_Attack_BE finished successfully."));

  p.SetInt("leaderboardPrivacy", 1);
  // 70.0 beats the 75.5 stored before, so only the privacy setting explains why the count stays at
  // 2.
  p.AddChallengeScore(c, 70.0f, true);
  EXPECT_EQ(game.leaderboards().reports.size(), 2u);
}

TEST(ProfileBonusCar, ReachingTheThresholdGivesTheBonusCarOnce) {
  // The award puts a car under a garage anchor, so the template has to be registered before the
  // points are added.
  TemplateCatalog::Register(Prefab("KB2_Garage", [](GameObject& root) { root.AddComponent<CarCusto>(); }));
  CoreGame game;
  PlayerData& p = game.profile();
  const GlobalGameParams& g = game.records().globalParams;
  int threshold = 0;
  for (const Unlock& u : g.unlocks)
    if (u.unlockID == "Bonus_Car") threshold = u.totalPointsToUnlock;
  // Also fails when the ladder has no "Bonus_Car" entry, as the threshold then stays 0. Above 100,
  // the two steps below are both real: a threshold of 500 would give 400 points, then exactly 500.
  ASSERT_GT(threshold, 100);

  p.AddPoints(threshold - 100);
  EXPECT_FALSE(Owns(p, g.bonusCarID));
  p.AddPoints(100);
  EXPECT_TRUE(Owns(p, g.bonusCarID));
  EXPECT_TRUE(p.velisaJustUnlocked);
  EXPECT_EQ(game.prefs().GetString(g.bonusCarID, ""), "OWNED");
  // The anchor right after the default cars.
  EXPECT_EQ(game.prefs().GetInt(g.bonusCarID + "_POS", -1), static_cast<int>(g.defaultUnlockedCarIDs.size()));
  EXPECT_EQ(game.anchors[g.defaultUnlockedCarIDs.size()]->transform().childCount(), 1);
  EXPECT_EQ(game.gm().carScanned, "");

  // Lowered by hand so that a second award would show by raising it again.
  p.velisaJustUnlocked = false;
  p.AddPoints(500);
  EXPECT_FALSE(p.velisaJustUnlocked);
  EXPECT_EQ(game.world().log().Count("Bonus Car Unlocked"), 1);
  std::size_t owned = 0;
  for (const CarPlayerValues& v : p.unlockedCars) owned += v.carID == g.bonusCarID;
  EXPECT_EQ(owned, 1u);
  TemplateCatalog::Clear();
}

TEST(ProfileBonusCar, AFullGarageKeepsTheBonusCarOnOffer) {
  TemplateCatalog::Register(Prefab("KB2_Garage", [](GameObject& root) { root.AddComponent<CarCusto>(); }));
  CoreGame game;
  PlayerData& p = game.profile();
  const GlobalGameParams& g = game.records().globalParams;
  int threshold = 0;
  for (const Unlock& u : g.unlocks)
    if (u.unlockID == "Bonus_Car") threshold = u.totalPointsToUnlock;
  // This copy is what makes room again later. The list is then padded until it holds as many cars
  // as there are anchors, leaving no free place.
  std::vector<CarPlayerValues> owned = p.unlockedCars;
  while (p.unlockedCars.size() < game.anchors.size()) p.unlockedCars.emplace_back("FILLER");

  p.AddPoints(threshold);
  EXPECT_FALSE(Owns(p, g.bonusCarID));
  EXPECT_FALSE(p.velisaJustUnlocked) << "no pop-up for a car that is not there";
  // Nothing may be stored either, or the next launch would load a car that was never placed.
  EXPECT_EQ(game.prefs().GetString(g.bonusCarID, ""), "");
  EXPECT_EQ(game.gm().carScanned, "");

  // Room again: the next points place it.
  p.unlockedCars = owned;
  // The total was already at the threshold, so these 10 points do not cross it. The award has to
  // depend on the total and on the car not being owned, not on the moment of crossing.
  p.AddPoints(10);
  EXPECT_TRUE(Owns(p, g.bonusCarID));
  EXPECT_TRUE(p.velisaJustUnlocked);
  TemplateCatalog::Clear();
}

TEST(ProfileControls, OnlyTheOfferedModesAreStored) {
  CoreGame game;
  PlayerData& p = game.profile();
  // Sets a known mode first, so that a refused value can be seen to leave both the store and the
  // active controller as they were.
  p.SetControlMode(2);
  for (int bad : {0, 6, -1, 99}) {
    p.SetControlMode(bad);
    EXPECT_EQ(game.prefs().GetInt("ControlMode", 0), 2) << bad;
    EXPECT_EQ(VehicleSettings::Get().mobileController, VehicleSettings::MobileController::Gyro) << bad;
  }
  EXPECT_TRUE(game.world().log().Contains("Control mode 6 refused"));
  // The overload taking the enum stores the same kind of number as the one taking an int, here 4.
  p.SetControlMode(VehicleSettings::MobileController::Keyboard);
  EXPECT_EQ(game.prefs().GetInt("ControlMode", 0), 4);
  p.SetControlMode(5);
  EXPECT_EQ(game.prefs().GetInt("ControlMode", 0), 5);
  EXPECT_EQ(VehicleSettings::Get().mobileController, VehicleSettings::MobileController::Gamepad);
}

TEST(ProfileChallengeScore, MissingCarsAndScores) {
  CoreGame game;
  PlayerData& p = game.profile();
  const ChallengeDefinition& c = game.Challenge("Q17_Coast_TimeAttack");
  // -1 means "no score". The steps below remove one cause at a time: no car, a car without a
  // definition, then a challenge without a score.
  EXPECT_EQ(p.GetChallengeScore(c, nullptr), -1);
  EXPECT_TRUE(game.world().log().Contains("Null car"));
  GameObject* go = GameObject::Create("Car");
  CarCusto* car = go->AddComponent<CarCusto>();
  EXPECT_EQ(p.GetChallengeScore(c, car), -1);
  EXPECT_TRUE(game.world().log().Contains("Null car def"));
  car->carDefRef = game.records().FindCar("Q17");
  EXPECT_EQ(p.GetChallengeScore(c, car), -1);
  p.challengeScores[c.name] = 75.456f;
  EXPECT_FLOAT_EQ(p.GetChallengeScore(c, car), 75.456f);
  // Hundredths are cut, not rounded: 75.456 s is 1 min 15.456 s and shows as 15.45, not 15.46.
  EXPECT_EQ(p.GetFormattedChallengeScore(c, car), "1:15.45");
  const ChallengeDefinition& speed = game.Challenge("Q17_Circuit_TopSpeed");
  p.challengeScores[speed.name] = 212.46f;
  // Speeds are rounded to one decimal here, unlike the whole number sent to the leaderboard.
  EXPECT_EQ(p.GetFormattedChallengeScore(speed, car), "212.5 km/h");
  const ChallengeDefinition& drive = game.Challenge("Q17_Coast_TestDrive");
  p.challengeScores[drive.name] = 12.5f;
  EXPECT_EQ(p.GetFormattedChallengeScore(drive, car), "12.5");
}

TEST(ProfileRemoteDates, CountrySuffixSelectsTheDates) {
  struct Case {
    const char* storedCountry;  // nullptr: none stored
    bool expectQ17;
  };
  for (Case k : {Case{nullptr, true}, Case{"BE", true}, Case{"NL", false}}) {
    RemoteSettings::Reset();
    CoreOptions o;
    o.prefillDevice = [k](PreferenceStore& s) {
      if (k.storedCountry) s.SetString("Country", k.storedCountry);
    };
    CoreGame game(o);
    // Applied after the profile has loaded; no call to the profile follows, so it has to take up
    // the new dates by itself.
    ASSERT_TRUE(
        RemoteSettings::Apply(R"({"Q17_Unlock_BE": "3/15/2027 10:00:00 AM", "HL5_Unlock_FR": "1/2/2027"})", "test"));
    PlayerData& p = game.profile();
    // Without a stored country the "BE" dates apply. A stored "NL" matches no key and does not
    // fall back to "BE".
    EXPECT_EQ(p.carUnlockDate.count("Q17"), k.expectQ17 ? 1u : 0u) << (k.storedCountry ? k.storedCountry : "none");
    EXPECT_EQ(p.carUnlockDate.count("HL5"), 0u);
    if (k.expectQ17) {
      using namespace std::chrono;
      // Dates are written month first: 3/15/2027 is 15 March, and 10:00:00 AM adds ten hours to
      // midnight.
      EXPECT_EQ(p.carUnlockDate.at("Q17"), sys_days(2027y / March / 15) + hours(10));
    }
  }
  RemoteSettings::Reset();
}

// Older versions copied the "BE" default up to the account; the detected country, written on
// the device, is the one that counts.
TEST(ProfileRemoteDates, TheDetectedCountryCountsWithTheCloudReady) {
  RemoteSettings::Reset();
  CoreOptions o;
  o.withCloud = true;
  o.cloud.delayFrames = 1;
  o.prefillCloud = [](TestCloudStore& c) { c.Prefill("Country", std::string("BE")); };
  CoreGame game(o);
  // Waits until the account's "BE" can be read, so that it really competes with the device's "ID".
  ASSERT_TRUE(game.world().StepUntil([&] { return game.cloud()->IsInitialized(); }, 10));
  game.prefs().SetString("Country", "ID");
  ASSERT_TRUE(RemoteSettings::Apply(R"({"Q17_Unlock_ID": "3/15/2027", "HL5_Unlock_BE": "1/2/2027"})", "test"));
  EXPECT_EQ(game.profile().carUnlockDate.count("Q17"), 1u);
  // An HL5 date here would mean that the country came from the account or from the default.
  EXPECT_EQ(game.profile().carUnlockDate.count("HL5"), 0u);
  RemoteSettings::Reset();
}

TEST(ProfileRemoteDates, ABadDateEndsTheUpdateAndKeepsEarlierOnes) {
  RemoteSettings::Reset();
  CoreGame game;
  // Keys come sorted: DRN, then HL5 (bad), then Q17.
  ASSERT_TRUE(RemoteSettings::Apply(
      R"({"DRN_Unlock_BE": "12/1/2026", "HL5_Unlock_BE": "13/45/2026", "Q17_Unlock_BE": "3/15/2027"})", "test"));
  PlayerData& p = game.profile();
  EXPECT_EQ(p.carUnlockDate.count("DRN"), 1u);
  EXPECT_EQ(p.carUnlockDate.count("HL5"), 0u);
  // This date is valid, but it comes after the bad one, where the update stops.
  EXPECT_EQ(p.carUnlockDate.count("Q17"), 0u);
  RemoteSettings::Reset();
}

// Makes LANG the only locale variable in force for the life of the object. LC_ALL and LC_MESSAGES
// take precedence over LANG, so a value set on the machine would hide the one under test.
class EnvLanguage {
 public:
  explicit EnvLanguage(const char* lang) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = std::getenv(name);
      // Copies the text, since the pointer from getenv may not survive the changes that follow.
      // The optional keeps an unset variable apart from an empty one, so each is restored as it
      // was.
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(name);
    }
    setenv("LANG", lang, 1);
  }
  ~EnvLanguage() {
    for (auto& [name, value] : saved_) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(ProfileLanguage, SystemLanguageUntilThePlayerPicksOne) {
  struct Case {
    const char* locale;
    const char* language;
  };
  for (Case k : {Case{"nl_BE.UTF-8", "nl"}, Case{"fr_FR.UTF-8", "fr"}, Case{"de_DE.UTF-8", "en"}, Case{"C", "en"}}) {
    // Has to come before the game, which picks its language while starting.
    EnvLanguage env(k.locale);
    CoreGame game;
    EXPECT_EQ(Localization::Instance().currentLanguage(), k.language) << k.locale;
  }
  EnvLanguage env("nl_BE.UTF-8");
  CoreGame game;
  EXPECT_EQ(Localization::Instance().currentLanguage(), "nl");
  // The settings panel's choice: the package switches and the profile stores the code.
  Localization::Instance().SetLanguage("fr");
  game.profile().SetString("LanguageCode", "fr");
  game.Relaunch();
  // LANG still asks for Dutch, so a launch that followed the system language would give "nl" here.
  EXPECT_EQ(Localization::Instance().currentLanguage(), "fr");
  // The localization object outlives the game, so later tests would otherwise start in French.
  Localization::Instance().SetLanguage("en");
}

}  // namespace
}  // namespace kestrova::testing
