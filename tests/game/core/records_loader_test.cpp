/*
 * Checks the loader that turns a global JSON file and one JSON file per listed car into linked
 * game records, or refuses the set with errors that name a file and a field. A valid set is built
 * in memory and served through a file-reading callback, so a test can spoil a value and still run
 * the real loading path. The remaining tests cover how a refusal reaches the log and whether the
 * packaged records load.
 */
#include "game/core/records_loader.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/log.h"

namespace kestrova {
namespace {

using nlohmann::json;

// A small record set that breaks no rule: two cars, a two-paint ladder with the bonus car.
struct Fixture {
  // A position in unlocks is also a position in a car's carPaints: entry 0 is White and entry 2 is
  // Red, so a car needs Red at index 2. Entry 1 unlocks the bonus car, not a paint, and so has no
  // partner in the catalogue below.
  json global = json::parse(R"({
    "cars": ["AA1", "BB2"],
    "defaultUnlockedCarIDs": ["AA1"],
    "bonusCarID": "BB2",
    "unlocks": [
      {"totalPointsToUnlock": 0, "unlockID": "White"},
      {"totalPointsToUnlock": 100, "unlockID": "Bonus_Car"},
      {"totalPointsToUnlock": 200, "unlockID": "Red"}
    ],
    "carPaints": [
      {"unlockID": "White", "garagePaintMat": "W_G", "racePaintMat": "W_R", "uiColor": [1, 1, 1, 1]},
      {"unlockID": "Red", "garagePaintMat": "R_G", "racePaintMat": "R_R", "uiColor": [1, 0, 0, 1]}
    ]
  })");
  // The key decides the file name, while the ID inside the JSON can change on its own. Setting the
  // ID of BB2 to AA1 still serves cars/BB2.json, now with a code that differs from the list.
  std::map<std::string, json> cars{{"AA1", Car("AA1")}, {"BB2", Car("BB2")}};
  std::map<std::string, std::string> rawFiles;  // replaces a file's text when set

  // Challenge names must not repeat across cars, so they are derived from the id: AA1 gets
  // AA1_Race and BB2 gets BB2_Race.
  static json Car(const std::string& id) {
    json paint = {{"garagePaintMat", "m"}, {"racePaintMat", "m"}, {"uiColor", {0.5, 0.5, 0.5, 1}}};
    json white = paint, chrome = paint, red = paint;
    white["unlockID"] = "White";
    // Fills index 1, where the ladder has the bonus car. Without it Red would move to index 1 and
    // ladder entry 2 would point beyond the car's paints.
    chrome["unlockID"] = "White";
    red["unlockID"] = "Red";
    return {{"ID", id},
            {"garagePrefab", id + "_Garage"},
            {"drivePrefab", id + "_Drive"},
            {"ghostPrefab", id + "_Ghost"},
            {"carNameText", id + " name"},
            {"yearText", "1970"},
            {"carPaints", {white, chrome, red}},
            {"performance", 0},
            {"carInfoText", "info"},
            {"carHistoryText", "CarHistory." + id},
            {"carStartSound", "engine_start.wav"},
            {"carImage", id + "_Side"},
            {"tachometer", "Tachometer_Classic"},
            {"challenges",
             {{{"name", id + "_Race"},
               {"trackName", "TrackName.Circuit"},
               {"challengeName", "ChallengeName.Race"},
               {"sceneName", "Race_Circuit"},
               {"trackManager", "Circuit_RaceTrackManagerA"},
               {"playerSpawnInterface", 2},
               {"type", "RACE"}}}}};
  }

  RecordsResult Load() const {
    return LoadGameRecords([this](const std::string& file) -> std::optional<std::string> {
      // Replacement text wins over the JSON members, because a json value can't hold text that
      // does not parse, such as a file cut off in the middle.
      if (auto raw = rawFiles.find(file); raw != rawFiles.end()) return raw->second;
      if (file == "global.json") return global.dump();
      for (const auto& [code, car] : cars)
        if (file == "cars/" + code + ".json") return car.dump();
      // No value means the file can't be read. A car erased from the map but still listed in
      // global.json ends here.
      return std::nullopt;
    });
  }
};

TEST(RecordsLoader, ValidSetLoadsWithLinksAndDefaults) {
  RecordsResult result = Fixture{}.Load();
  // Stops on a failure, since the lines below dereference records.
  ASSERT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].ToString());
  const GameRecords& r = *result.records;
  ASSERT_EQ(r.cars.size(), 2u);
  EXPECT_EQ(r.cars[0]->ID, "AA1");
  ASSERT_EQ(r.cars[0]->challenges.size(), 1u);
  const ChallengeDefinition& c = *r.cars[0]->challenges[0];
  // Addresses are compared, not contents: the link back and the lookup by name must lead to the
  // very objects held in the records.
  EXPECT_EQ(c.carDefRef, r.cars[0].get());
  EXPECT_EQ(r.FindChallenge("AA1_Race"), &c);
  // A new challenge starts with no opponent, no end interface, one lap, forward,
  // higher-is-better and 100 points.
  EXPECT_EQ(c.aiSpawnInterface, -1);
  EXPECT_EQ(c.endChallengeInterface, -1);
  EXPECT_EQ(c.lapNumber, 1);
  EXPECT_TRUE(c.directWay);
  EXPECT_TRUE(c.higherScoreIsBetter);
  EXPECT_EQ(c.pointsOnCompletion, 100);
  EXPECT_FLOAT_EQ(c.opponentPace, 0.85f);
  EXPECT_EQ(r.globalParams.unlocks[1].unlockID, "Bonus_Car");
}

// One way to spoil the fixture and the error it must give. An empty field means the error concerns
// the whole file, as when it is missing or does not parse.
struct BrokenCase {
  const char* label;
  std::function<void(Fixture&)> breakIt;
  const char* file;
  const char* field;
  const char* message;  // part of the message
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BrokenCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.label; }

class RecordsLoaderBroken : public ::testing::TestWithParam<BrokenCase> {};

// Refusal is total: records must be null even when the fault sits in one field of one car.
TEST_P(RecordsLoaderBroken, IsRefusedWithFileAndField) {
  Fixture f;
  GetParam().breakIt(f);
  RecordsResult result = f.Load();
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.records, nullptr);
  bool found = false;
  // One change may upset several rules, so it is enough that some error matches. File and field
  // must be equal, while the message need only contain the given text.
  for (const RecordError& e : result.errors)
    if (e.file == GetParam().file && e.field == GetParam().field &&
        e.message.find(GetParam().message) != std::string::npos)
      found = true;
  std::string all;
  for (const RecordError& e : result.errors) all += e.ToString() + "\n";
  EXPECT_TRUE(found) << "errors were:\n" << all;
}

// Gives a reference into the fixture, so assigning to it changes what Load serves. The lookups use
// operator[], which adds a missing key instead of failing, so the names must match the fixture's.
json& FirstChallenge(Fixture& f) { return f.cars["AA1"]["challenges"][0]; }

// The label becomes part of the test name, so it must be unique and made of letters, digits or
// underscores. LadderOutOfOrder, for example, turns the thresholds 0, 100, 200 into 0, 100, 50.
// IndexBeyond32Bits uses 2 to the 32nd, which would become 0 if it were cut to 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordsLoaderBroken,
    ::testing::Values(
        BrokenCase{"GlobalDoesNotParse", [](Fixture& f) { f.rawFiles["global.json"] = "{\"cars\": [}"; }, "global.json",
                   "", "does not parse"},
        BrokenCase{"CarFileMissing", [](Fixture& f) { f.cars.erase("BB2"); }, "cars/BB2.json", "", "cannot be read"},
        BrokenCase{"CarFileTruncated", [](Fixture& f) { f.rawFiles["cars/AA1.json"] = "{\"ID\": \"AA"; },
                   "cars/AA1.json", "", "does not parse"},
        BrokenCase{"DuplicateCarCode", [](Fixture& f) { f.global["cars"].push_back("AA1"); }, "cars/AA1.json", "ID",
                   "duplicate car code"},
        BrokenCase{"CarCodeNotMatchingList", [](Fixture& f) { f.cars["BB2"]["ID"] = "AA1"; }, "cars/BB2.json", "ID",
                   "does not match"},
        BrokenCase{"CarCodeUnusableAsFileName", [](Fixture& f) { f.global["cars"][1] = "../BB2"; }, "global.json",
                   "cars[1]", "not usable"},
        BrokenCase{"ChallengeNameWithSlash", [](Fixture& f) { FirstChallenge(f)["name"] = "AA1/Race"; },
                   "cars/AA1.json", "challenges[0].name", "not usable"},
        BrokenCase{"ChallengeNameWithSpace", [](Fixture& f) { FirstChallenge(f)["name"] = "AA1 Race"; },
                   "cars/AA1.json", "challenges[0].name", "not usable"},
        BrokenCase{"DuplicateChallengeName", [](Fixture& f) { f.cars["BB2"]["challenges"][0]["name"] = "AA1_Race"; },
                   "cars/BB2.json", "challenges[0].name", "duplicate challenge name"},
        BrokenCase{"LadderOutOfOrder", [](Fixture& f) { f.global["unlocks"][2]["totalPointsToUnlock"] = 50; },
                   "global.json", "unlocks[2].totalPointsToUnlock", "out of order"},
        BrokenCase{"LadderPaintBeyondCarPaints", [](Fixture& f) { f.cars["BB2"]["carPaints"].erase(2); },
                   "cars/BB2.json", "carPaints", "beyond the car's 2 paints"},
        BrokenCase{"CarPaintNotMatchingLadder", [](Fixture& f) { f.cars["AA1"]["carPaints"][2]["unlockID"] = "White"; },
                   "cars/AA1.json", "carPaints[2].unlockID", "ladder entry 2"},
        BrokenCase{"LadderPaintNotInCatalogue", [](Fixture& f) { f.global["unlocks"][2]["unlockID"] = "Blue"; },
                   "global.json", "unlocks[2].unlockID", "not in carPaints"},
        BrokenCase{"UnknownScene", [](Fixture& f) { FirstChallenge(f)["sceneName"] = "Race_Circuit_Old"; },
                   "cars/AA1.json", "challenges[0].sceneName", "unknown scene"},
        BrokenCase{"UnknownChallengeType", [](Fixture& f) { FirstChallenge(f)["type"] = "DRAG"; }, "cars/AA1.json",
                   "challenges[0].type", "unknown challenge type"},
        BrokenCase{"WrongFieldType", [](Fixture& f) { FirstChallenge(f)["lapNumber"] = "two"; }, "cars/AA1.json",
                   "challenges[0].lapNumber", "expected a whole number"},
        BrokenCase{"ZeroLaps", [](Fixture& f) { FirstChallenge(f)["lapNumber"] = 0; }, "cars/AA1.json",
                   "challenges[0].lapNumber", "1 or more"},
        BrokenCase{"IndexBeyond32Bits", [](Fixture& f) { FirstChallenge(f)["playerSpawnInterface"] = 4294967296LL; },
                   "cars/AA1.json", "challenges[0].playerSpawnInterface", "32-bit"},
        BrokenCase{"EndlessTimeLimit", [](Fixture& f) { FirstChallenge(f)["maxTime"] = 1e30; }, "cars/AA1.json",
                   "challenges[0].maxTime", "from 0 to 86400"},
        BrokenCase{"MissingRequiredField", [](Fixture& f) { f.cars["AA1"].erase("drivePrefab"); }, "cars/AA1.json",
                   "drivePrefab", "missing"},
        BrokenCase{"OpponentPaceOutOfRange", [](Fixture& f) { FirstChallenge(f)["opponentPace"] = 0; }, "cars/AA1.json",
                   "challenges[0].opponentPace", "above 0"},
        BrokenCase{"MisspeltField", [](Fixture& f) { FirstChallenge(f)["lapNumbr"] = 2; }, "cars/AA1.json",
                   "challenges[0].lapNumbr", "unknown field"},
        BrokenCase{"ColourOutOfRange",
                   [](Fixture& f) {
                     f.global["carPaints"][0]["uiColor"] = {2, 0, 0, 1};
                   },
                   "global.json", "carPaints[0].uiColor", "from 0 to 1"},
        BrokenCase{"UnknownDefaultCar", [](Fixture& f) { f.global["defaultUnlockedCarIDs"][0] = "ZZ9"; }, "global.json",
                   "defaultUnlockedCarIDs[0]", "unknown car"},
        BrokenCase{"UnknownBonusCar", [](Fixture& f) { f.global["bonusCarID"] = "ZZ9"; }, "global.json", "bonusCarID",
                   "unknown car"},
        BrokenCase{"UnknownGroupMember", [](Fixture& f) { f.cars["AA1"]["carGroup"] = {"ZZ9"}; }, "cars/AA1.json",
                   "carGroup[0]", "unknown car"},
        BrokenCase{"ChallengeNotAnObject", [](Fixture& f) { f.cars["AA1"]["challenges"][0] = 7; }, "cars/AA1.json",
                   "challenges[0]", "expected an object"},
        BrokenCase{"StartSoundWithPath", [](Fixture& f) { f.cars["AA1"]["carStartSound"] = "../../etc/x.wav"; },
                   "cars/AA1.json", "carStartSound", "plain clip file name"}),
    [](const auto& info) { return std::string(info.param.label); });

// Breaks two files at once, then expects the report to return false and to write as many error
// lines as there are errors.
TEST(RecordsLoader, ABrokenSetIsLoggedLineByLine) {
  LogCapture log;
  Fixture f;
  f.global["unlocks"][2]["totalPointsToUnlock"] = 50;
  f.cars["BB2"]["ID"] = "AA1";
  RecordsResult result = f.Load();
  EXPECT_FALSE(ReportRecordsLoad(result));
  EXPECT_EQ(log.CountAt(LogLevel::Error), static_cast<int>(result.errors.size()));
  EXPECT_TRUE(log.Contains("Records refused: global.json: unlocks[2].totalPointsToUnlock: ladder out of order"));
}

TEST(RecordsLoader, ShippedRecordsLoad) {
  RecordsResult result = LoadPackagedGameRecords();
  // Lists the errors before the check below ends the test, so one run shows the whole list.
  for (const RecordError& e : result.errors) ADD_FAILURE() << e.ToString();
  ASSERT_TRUE(result.ok());
  const GameRecords& r = *result.records;
  EXPECT_EQ(r.cars.size(), 7u);
  EXPECT_EQ(r.globalParams.defaultUnlockedCarIDs.size(), 2u);
  EXPECT_NE(r.FindCar(r.globalParams.bonusCarID), nullptr);
  // Every challenge type and every track variant is offered on both scenes.
  std::map<std::string, std::set<std::string>> variantsByScene;
  std::set<ChallengeType> types;
  for (const auto& c : r.challenges) {
    types.insert(c->type);
    // ManagerC is left out of this list because it is also the start of ManagerCRev, and a plain
    // search would count a reversed track as both. The check after the loop accepts it only when
    // the longer marker is absent.
    for (const char* marker : {"ManagerA", "ManagerB", "ManagerCRev", "ManagerD", "TestDrive"})
      if (c->trackManager.find(marker) != std::string::npos) variantsByScene[c->sceneName].insert(marker);
    if (c->trackManager.find("ManagerC") != std::string::npos &&
        c->trackManager.find("ManagerCRev") == std::string::npos)
      variantsByScene[c->sceneName].insert("ManagerC");
  }
  EXPECT_EQ(types.size(), 5u);
  // Six is the five markers of the loop plus ManagerC. A scene that does not occur gives a new
  // empty set here, so the check fails with 0.
  EXPECT_EQ(variantsByScene["Race_Circuit"].size(), 6u);
  EXPECT_EQ(variantsByScene["Coast_Road_new"].size(), 6u);
}

}  // namespace
}  // namespace kestrova
