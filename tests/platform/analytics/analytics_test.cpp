/*
 * Sends events through the static Analytics calls into a JSON-lines sink on a temporary folder and
 * checks what reached the file, the log or a capture. The sink is shared state held by pointer, so
 * a test that installs one detaches it before its local sink is destroyed. No ASSERT stands
 * between the two steps, because its early return would leave a dangling pointer.
 */
#include "platform/analytics/analytics.h"

#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/device/files.h"
#include "platform/log.h"
#include "tests/platform/device/temp_folder.h"

namespace kestrova {
namespace {

// The parser throws on malformed text, so a cut, empty or split line fails the calling test
// instead of being skipped.
std::vector<nlohmann::json> Lines(const std::string& path) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(Files::ReadAllText(path).text);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST(Analytics, LevelAndCustomEventsAreAppendedAsJsonLines) {
  testing::TempFolder folder;
  JsonLinesAnalyticsSink sink(folder / "analytics.jsonl");
  Analytics::SetSink(&sink);
  EXPECT_TRUE(Analytics::LevelStart("Race_Circuit_A"));
  EXPECT_TRUE(Analytics::LevelComplete("Race_Circuit_A", 65.5));
  EXPECT_TRUE(Analytics::LevelFail("Coast_Road_B"));
  EXPECT_TRUE(Analytics::LevelQuit("Coast_Road_B", 12.0));
  EXPECT_TRUE(Analytics::CustomEvent("SetCountry", {{"country", std::string("BE")}, {"attempt", 2.0}}));
  EXPECT_TRUE(Analytics::CustomEvent("CameraAuthorized"));
  Analytics::SetSink(nullptr);

  auto lines = Lines(folder / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0]["event"], "level_start");
  EXPECT_EQ(lines[0]["params"], (nlohmann::json{{"level_name", "Race_Circuit_A"}}));
  EXPECT_EQ(lines[1]["params"]["score"], 65.5);
  EXPECT_FALSE(lines[2]["params"].contains("score"));
  EXPECT_EQ(lines[3]["event"], "level_quit");
  EXPECT_EQ(lines[4]["params"], (nlohmann::json{{"country", "BE"}, {"attempt", 2.0}}));
  EXPECT_TRUE(lines[5]["params"].empty());
  // A time counted from the start of the process would stay far below this bound.
  EXPECT_GT(lines[5]["time"].get<double>(), 1.7e9);
}

TEST(Analytics, NamesWithQuotesAndBrokenTextStayOneValidLine) {
  testing::TempFolder folder;
  JsonLinesAnalyticsSink sink(folder / "a.jsonl");
  Analytics::SetSink(&sink);
  // Unescaped, the newline would split the record and the quotes in the value would add a second
  // key "x"; the byte 0xff is never valid UTF-8, which nlohmann's dump rejects by default.
  EXPECT_TRUE(Analytics::CustomEvent("CarScanned", {{"car\"\n", std::string("Q17\",\"x\":\"\xff")}}));
  Analytics::SetSink(nullptr);
  auto lines = Lines(folder / "a.jsonl");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["params"].size(), 1u);
}

TEST(Analytics, AnEventAfterALineAKillCutStartsALineOfItsOwn) {
  testing::TempFolder folder;
  const std::string path = folder / "analytics.jsonl";
  ASSERT_TRUE(Files::WriteAllText(path, "{\"time\":1,\"event\":\"level_start\"}\n{\"time\":2,\"ev"));
  JsonLinesAnalyticsSink sink(path);
  Analytics::SetSink(&sink);
  EXPECT_TRUE(Analytics::LevelStart("Race_Circuit_A"));
  EXPECT_TRUE(Analytics::LevelFail("Race_Circuit_A"));
  Analytics::SetSink(nullptr);
  std::istringstream in(Files::ReadAllText(path).text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // One whole line, the cut one and two events make four; a line break put before each event, not
  // just the first, would add an empty fifth. Lines() can't read this file, as the cut line
  // doesn't parse.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "{\"time\":2,\"ev") << "the cut line stays as it was";
  EXPECT_EQ(nlohmann::json::parse(lines[2])["event"], "level_start");
  EXPECT_EQ(nlohmann::json::parse(lines[3])["event"], "level_fail");
}

TEST(Analytics, CaptureSeesEventsAndAFailedWriteIsReported) {
  testing::TempFolder folder;
  AnalyticsCapture capture;
  EXPECT_FALSE(Analytics::LevelStart("NoSink"));  // nothing took it, the capture saw it
  // The folder "missing" is never created, so the sink has nowhere to write.
  JsonLinesAnalyticsSink sink(folder / "missing/analytics.jsonl");
  Analytics::SetSink(&sink);
  LogCapture log;
  EXPECT_FALSE(Analytics::CustomEvent("CantScanCar"));
  Analytics::SetSink(nullptr);
  EXPECT_TRUE(log.Contains("\"CantScanCar\" not recorded"));
  EXPECT_EQ(capture.Count("level_start"), 1);
  EXPECT_EQ(capture.Count("CantScanCar"), 1);
  EXPECT_EQ(capture.events()[0].params.at("level_name"), AnalyticsValue(std::string("NoSink")));
}

}  // namespace
}  // namespace kestrova
