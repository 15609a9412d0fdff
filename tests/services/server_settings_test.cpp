/*
 * Checks how server settings are read from JSON files, validated, and completed from the game's
 * challenge records, and how page sizes and bearer tokens are parsed from requests. The loaders
 * fill a ServerSettings in place and return a problem text, which is empty on success.
 * ValidateSettings answers in the same way but is a separate step, so a test can also change
 * loaded values by hand and validate them again. Each settings test writes its input into its own
 * temporary folder, and no server is started.
 */
#include <filesystem>
#include <fstream>

#include "services/request_checks.h"
#include "services/server_settings.h"
#include "services_fixture.h"

namespace kestrova::services::testing {
namespace {

// Replaces an existing file, and closes it before returning so that a loader sees the full text.
// It does not create folders; a test has to make those first.
void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(ServerSettings, FileValuesOverrideTheDefaults) {
  TempFolder folder;
  Write(folder.File("s.json"), R"({"address":"0.0.0.0","port":9000,"port_file":"/run/kestrova/port","storage":"redis",
      "trusted_proxy":["10.0.0.1"],"leaderboards":{"Race_BE":"lower","Speed_BE":"higher"},
      "device_key_file":"/etc/kestrova/device.key","create_device_key":true})");
  ServerSettings settings;
  ASSERT_EQ(LoadSettingsFile(folder.File("s.json"), settings), "");
  EXPECT_EQ(settings.address, "0.0.0.0");
  EXPECT_EQ(settings.port, 9000);
  EXPECT_EQ(settings.portFile, "/run/kestrova/port");
  EXPECT_EQ(settings.storage, "redis");
  EXPECT_EQ(settings.trustedProxies, std::vector<std::string>{"10.0.0.1"});
  EXPECT_EQ(settings.deviceKeyFile, "/etc/kestrova/device.key");
  EXPECT_TRUE(settings.createDeviceKey);
  EXPECT_EQ(settings.leaderboards.at("Race_BE"), ScoreOrder::LowerIsBetter);
  // A setting the file does not mention keeps its default. It is compared with a fresh
  // ServerSettings, so the test does not repeat the default's value.
  EXPECT_EQ(settings.database, ServerSettings{}.database);
  EXPECT_EQ(ValidateSettings(settings), "");
}

TEST(ServerSettings, BadFilesAreReportedWithTheirProblem) {
  TempFolder folder;
  // expected is only a part of the message, so the rest of the wording can change without breaking
  // the test.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"{", "is not JSON"},
      {"[1]", "must be a JSON object"},
      {R"({"port":"80"})", "\"port\" has the wrong type"},
      {R"({"leaderboards":{"Race_BE":"fast"}})", "must be \"higher\" or \"lower\""},
  };
  for (const auto& c : cases) {
    Write(folder.File("bad.json"), c.text);
    // Fresh for each case, so nothing read from an earlier bad file can affect the next.
    ServerSettings settings;
    EXPECT_NE(LoadSettingsFile(folder.File("bad.json"), settings).find(c.expected), std::string::npos) << c.text;
  }
  ServerSettings settings;
  EXPECT_NE(LoadSettingsFile(folder.File("missing.json"), settings), "");
  // Set directly, past the loader: TCP ports end at 65535, and it is the validation that must
  // notice.
  settings.port = 70000;
  EXPECT_NE(ValidateSettings(settings), "");
}

TEST(ServerSettings, RunVerificationSettings) {
  TempFolder folder;
  Write(folder.File("s.json"), R"({"verify_runs":"required","game":"/opt/kestrova","verifiers":4,"max_run":65536})");
  ServerSettings settings;
  ASSERT_EQ(LoadSettingsFile(folder.File("s.json"), settings), "");
  EXPECT_EQ(settings.verifyRuns, "required");
  EXPECT_EQ(settings.gamePath, "/opt/kestrova");
  EXPECT_EQ(ValidateSettings(settings), "");
  // A score post may carry a run; other requests keep the small body limit.
  EXPECT_GT(BodyLimit(settings), 65536u);
  settings.verifyRuns = "off";
  // Strictly more than max_run, as the run shares the body with the score's other fields.
  EXPECT_GT(BodyLimit(settings), 65536u) << "the game's runs still arrive with its scores";
  settings.database = folder.File("services.db");
  // The runs get a database of their own in the folder of the main one.
  EXPECT_EQ(RunsDatabasePath(settings), folder.File("kestrova-runs.db"));
  for (const char* mode : {"sometimes", ""}) {
    settings.verifyRuns = mode;
    EXPECT_NE(ValidateSettings(settings), "") << mode;
  }
}

TEST(ServerSettings, ChallengeRecordsBecomeLeaderboards) {
  TempFolder folder;
  Write(folder.File("challenges.json"), R"({"challenges":[
      {"name":"Circuit_TimeAttack","higherScoreIsBetter":false,"laps":3},
      {"name":"Coast_TopSpeed","higherScoreIsBetter":true}]})");
  // The game's own car files name each challenge's type.
  Write(folder.File("cars.json"), R"({"ID":"Q17","name":"Quattro","challenges":[
      {"name":"Q17_Circuit_Race","type":"RACE"},{"name":"Q17_Circuit_TopSpeed","type":"TOP_SPEED"},
      {"name":"Q17_Odd","type":"SOMETHING_ELSE"}]})");
  // A record may state its direction in higherScoreIsBetter or imply it by its type: RACE ranks
  // lower as better, TOP_SPEED higher. A type that is not known gives no board, so Q17_Odd is
  // missing below.
  ServerSettings settings;
  ASSERT_EQ(LoadLeaderboardsFromRecords(folder.File(""), settings), "");
  EXPECT_EQ(settings.leaderboards,
            (std::map<std::string, ScoreOrder>{{"Circuit_TimeAttack_BE", ScoreOrder::LowerIsBetter},
                                               {"Coast_TopSpeed_BE", ScoreOrder::HigherIsBetter},
                                               {"Q17_Circuit_Race_BE", ScoreOrder::LowerIsBetter},
                                               {"Q17_Circuit_TopSpeed_BE", ScoreOrder::HigherIsBetter}}));
  // Coast_TopSpeed_BE is not among them although its name suggests it: its record has no TOP_SPEED
  // type.
  EXPECT_EQ(settings.speedBoards, std::set<std::string>{"Q17_Circuit_TopSpeed_BE"});  // shown in km/h
}

TEST(ServerSettings, ChallengeRecordsBoundTheirBoardsScores) {
  TempFolder folder;
  std::filesystem::create_directories(folder.File("records"));
  // The loader is given only the records folder and has to find the tracks in the folder beside
  // it.
  std::filesystem::create_directories(folder.File("tracks"));
  // A square chain of 100 m sides; the fastest car does 180 km/h, 50 m/s.
  Write(folder.File("tracks/Square.json"),
        R"({"interfaces":[{"p":[0,0,0]},{"p":[100,0,0]},{"p":[100,0,100]},{"p":[0,0,100]}]})");
  // A_Race starts and ends at point 1, so a lap is the full 400 m; two laps are 800 m, or 16 s at
  // 50 m/s, stored as 1600 hundredths. A_Attack goes from point 3 over 0 to 1, two sides or 200 m:
  // 4 s, stored as 400. The chain therefore has to wrap round at its end. The speed comes from car
  // B, although the challenges belong to the slower car A.
  Write(folder.File("records/cars.json"), R"({"cars":[{"ID":"A","displayMaxSpeed":150,"challenges":[
      {"name":"A_Race","type":"RACE","trackManager":"Square","playerSpawnInterface":1,"endChallengeInterface":1,
       "lapNumber":2},
      {"name":"A_Attack","type":"TIME_ATTACK","trackManager":"Square","playerSpawnInterface":3,
       "endChallengeInterface":1},
      {"name":"A_Speed","type":"TOP_SPEED","trackManager":"Square","playerSpawnInterface":0,
       "endChallengeInterface":2},
      {"name":"A_Lost","type":"DELIVERY","trackManager":"Missing","playerSpawnInterface":0,
       "endChallengeInterface":2},
      {"name":"A_Given","type":"RACE","trackManager":"Square","endChallengeInterface":0}]},
      {"ID":"B","displayMaxSpeed":180,"challenges":[]}]})");
  ServerSettings settings;
  // Set before loading: a range that was given must survive and not be replaced by a computed one.
  settings.scoreRanges["A_Given_BE"] = {10, 20};
  ASSERT_EQ(LoadLeaderboardsFromRecords(folder.File("records"), settings), "");
  constexpr auto kAny = ScoreRange{}.max;
  EXPECT_EQ(settings.scoreRanges, (std::map<std::string, ScoreRange>{{"A_Race_BE", {1600, kAny}},   // 800 m
                                                                     {"A_Attack_BE", {400, kAny}},  // 200 m
                                                                     {"A_Speed_BE", {0, 180}},
                                                                     {"A_Given_BE", {10, 20}}}));
  // The track of A_Lost is missing, so no range was stored and RangeOf falls back on the order: at
  // least 1 where lower is better, so that a time of 0 cannot win, and 0 where higher is better.
  EXPECT_EQ(RangeOf(settings, "A_Lost_BE", ScoreOrder::LowerIsBetter), (ScoreRange{1, kAny}));
  EXPECT_EQ(RangeOf(settings, "A_Lost_BE", ScoreOrder::HigherIsBetter), (ScoreRange{0, kAny}));
}

TEST(ServerSettings, ScoreRangesCanBeGivenPerBoard) {
  TempFolder folder;
  Write(folder.File("s.json"), R"({"score_ranges":{"Race_BE":[500,90000]}})");
  ServerSettings settings;
  ASSERT_EQ(LoadSettingsFile(folder.File("s.json"), settings), "");
  EXPECT_EQ(RangeOf(settings, "Race_BE", ScoreOrder::LowerIsBetter), (ScoreRange{500, 90000}));
  // The bounds must be whole numbers in a list: 1.5 fails for the first reason, a bare 7 for the
  // second.
  for (const char* bad : {R"({"score_ranges":{"Race_BE":[1.5,2]}})", R"({"score_ranges":{"Race_BE":7}})"}) {
    Write(folder.File("bad.json"), bad);
    ServerSettings other;
    EXPECT_NE(LoadSettingsFile(folder.File("bad.json"), other), "") << bad;
  }
  // A minimum above the maximum would admit no score at all, so validation has to refuse it.
  settings.scoreRanges["Race_BE"] = {10, 5};
  EXPECT_NE(ValidateSettings(settings), "");
}

// Accepted are plain digits from 1 to 100. A leading zero does not mean octal, so "050" is 50;
// signs, spaces, exponents and hex are refused outright and not read up to the first bad
// character. An empty expected value means refused.
TEST(RequestChecks, PageSizesAreStrictDecimals) {
  struct Case {
    const char* text;
    std::optional<int> expected;
  } cases[] = {{"1", 1},   {"100", 100}, {"050", 50}, {"0", {}},   {"101", {}}, {"", {}},
               {"-3", {}}, {"+3", {}},   {"3 ", {}},  {"1e2", {}}, {"0x10", {}}};
  for (const auto& c : cases) EXPECT_EQ(ParsePageSize(c.text), c.expected) << c.text;
}

// The scheme is matched with its exact case, and a header without it gives an empty token.
TEST(RequestChecks, BearerTokensNeedTheScheme) {
  EXPECT_EQ(BearerToken("Bearer abc"), "abc");
  EXPECT_EQ(BearerToken("bearer abc"), "");
  EXPECT_EQ(BearerToken("abc"), "");
}

}  // namespace
}  // namespace kestrova::services::testing
