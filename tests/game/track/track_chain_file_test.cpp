/*
 * Reads track chain files, refuses broken ones with a message that leads to the fault, and writes
 * chains back as text. Whole fixture files go through LoadTrackChainFile, while small edits of the
 * valid fixture go through ParseTrackChain in memory. A refusal is judged by its interface index
 * and by the file name and wording in its error, with -1 standing for a fault not tied to one
 * interface. The last tests write a chain, parse the text and write it again, and the two texts
 * must be equal.
 */
#include "game/track/track_chain_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/log.h"
#include "tests/game/track/chain_fixtures.h"

namespace kestrova {
namespace {

std::string Fixture(const std::string& name) { return std::string(KESTROVA_TRACK_FIXTURES) + "/" + name; }

TEST(TrackChainFile, LoadsAValidChainWithDerivedValues) {
  TrackChainLoadResult r = LoadTrackChainFile(Fixture("valid.json"));
  ASSERT_TRUE(r.ok) << r.error;
  const RaceTrackChain& chain = r.file.chain;
  EXPECT_EQ(r.file.name, "Fixture");
  EXPECT_EQ(chain._autopop_MaxSpeed, 140);
  EXPECT_EQ(chain._autopop_MinSpeed, 50);  // absent: the default
  ASSERT_EQ(chain.GetInterfaceCount(), 3);
  const TrackInterface& second = *chain.GetInterface(1);
  ASSERT_EQ(second.raceLineNodeCount(), 2);
  EXPECT_TRUE(second.GetRaceLineNode(0)->reverse());
  EXPECT_EQ(second.GetRaceLineNode(1)->speed(), 90);
  // The interface stands at x = 0 and is 10 wide, so its left wall is at -5 and the lane at 0.25
  // of the width lies at -5 + 2.5 = -2.5. The file holds only the fraction; the position is
  // derived on loading.
  EXPECT_NEAR(second.GetRaceLineNode(0)->position().x, -2.5f, 1e-5f);
  EXPECT_NEAR(second.rightWallNode().x, 5.0f, 1e-5f);
  EXPECT_TRUE(chain.GetInterface(2)->isLocked());
  // The fixture turns interface 2 by 90 degrees about the vertical axis, so its look axis points
  // along +x and no longer along +z.
  EXPECT_NEAR(chain.GetInterface(2)->look().x, 1.0f, 1e-5f);
}

TEST(TrackChainFile, BrokenFilesNameTheFileAndTheInterface) {
  struct Case {
    const char* file;
    // -1 where the fault belongs to the file as a whole, such as text that doesn't parse or a
    // selection that names no interface.
    int interfaceIndex;
    const char* says;
  };
  const Case cases[] = {
      {"truncated.json", -1, "does not parse"},
      {"not_an_object.json", -1, "is not a JSON object"},
      {"no_lane.json", 1, "has no lane"},
      {"six_lanes.json", 2, "more than 5"},
      {"infinite_height.json", -1, "does not parse"},  // beyond a double
      {"width_beyond_float.json", 2, "not a finite number"},
      {"speed_not_a_number.json", 1, "lane speed is not a number"},
      {"short_position.json", 0, "position needs 3 numbers"},
      {"preferred_lane_out_of_range.json", -1, "out of the lane range"},
      {"selection_out_of_range.json", -1, "names no interface"},
      {"missing.json", -1, "cannot be read"},
  };
  for (const Case& c : cases) {
    TrackChainLoadResult r = LoadTrackChainFile(Fixture(c.file));
    EXPECT_FALSE(r.ok) << c.file;
    EXPECT_EQ(r.interfaceIndex, c.interfaceIndex) << c.file << ": " << r.error;
    EXPECT_NE(r.error.find(c.file), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    // An index of -1 has no place in the message, so the wording is only checked where an
    // interface is at fault.
    if (c.interfaceIndex >= 0) {
      EXPECT_NE(r.error.find("interface " + std::to_string(c.interfaceIndex) + ":"), std::string::npos) << r.error;
    }
  }
}

std::string ReadFixture(const std::string& name) {
  std::ifstream in(Fixture(name));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The valid fixture with one piece of its text replaced.
std::string Edited(const std::string& from, const std::string& to) {
  std::string text = ReadFixture("valid.json");
  size_t at = text.find(from);
  // An edit that matches nothing would leave a valid file and make the refusal tests fail for a
  // puzzling reason. This reports the piece of text that was not found.
  EXPECT_NE(at, std::string::npos) << from;
  // Only the first occurrence is replaced. If there is none, the text is returned as it is,
  // because replace throws for a position past the end.
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(TrackChainFile, RefusesImpossibleValuesWithTheFieldAtFault) {
  struct Case {
    std::string from, to;
    int interfaceIndex;
    const char* says;
  };
  // The opening of interface 1 up to its width. It stops before the lanes, so an edit leaves the
  // rest of the entry intact and the JSON still parses.
  const std::string second = R"({"p": [0, 0, 10], "r": [0, 0, 0, 1], "w": 10)";
  // The first case moves the real list to a key called "unused", which leaves an empty interfaces
  // list in valid JSON. The last two put an interface on top of the one before it: 2 onto 1, and 0
  // onto 2, which comes before it because the chain is closed. The index reported is that of the
  // later interface of the pair.
  const Case cases[] = {
      {R"("interfaces": [{"p": [0, 0, 0])", R"("interfaces": [], "unused": [{"p": [0, 0, 0])", -1, "at least 2"},
      {second, R"({"p": [0, 0, 10], "r": [0, 0, 0, 1], "w": 0)", 1, "width 0"},
      {second, R"({"p": [0, 0, 10], "r": [0, 0, 0, 1], "w": -3)", 1, "width -3"},
      {second, R"({"p": [0, 0, 10], "r": [0, 0, 0, 0], "w": 10)", 1, "rotation is zero"},
      {"[0.25, 80, 1]", "[1.25, 80, 1]", 1, "outside 0 to 1"},
      {"[0.25, 80, 1]", "[-0.01, 80, 1]", 1, "outside 0 to 1"},
      {"[0.25, 80, 1]", "[0.25, -80, 1]", 1, "negative"},
      {R"("p": [10, 0, 10])", R"("p": [0, 0, 10])", 2, "coincides with interface 1"},
      {R"("p": [0, 0, 0])", R"("p": [10, 0, 10])", 0, "coincides with interface 2"},  // across the wrap
  };
  for (const Case& c : cases) {
    TrackChainLoadResult r = ParseTrackChain(Edited(c.from, c.to), "edited.json");
    EXPECT_FALSE(r.ok) << c.to;
    EXPECT_EQ(r.interfaceIndex, c.interfaceIndex) << c.to << ": " << r.error;
    EXPECT_NE(r.error.find("edited.json"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
  }
}

TEST(TrackChainFile, NormalisesAScaledRotationWithAWarning) {
  kestrova::LogCapture log;
  // Both components are doubled, which gives the same turn with a length of 2 instead of 1.
  TrackChainLoadResult r =
      ParseTrackChain(Edited("[0, 0.7071068, 0, 0.7071068]", "[0, 1.4142136, 0, 1.4142136]"), "edited.json");
  ASSERT_TRUE(r.ok) << r.error;
  const TrackInterface& turned = *r.file.chain.GetInterface(2);
  EXPECT_NEAR(turned.rotation().w, 0.7071068f, 1e-6f);
  // The walls stand exactly one width apart, which shows they were placed with the normalised
  // rotation and not with the one in the file.
  EXPECT_NEAR(Vector3::Distance(turned.leftWallNode(), turned.rightWallNode()), 12.0f, 1e-4f);
  EXPECT_TRUE(log.Contains("interface 2: rotation of length"));
  // Rotations as written, rounded to 1e-6, load untouched and without a word.
  kestrova::LogCapture quiet;
  ASSERT_TRUE(ParseTrackChain(ReadFixture("valid.json"), "valid.json").ok);
  EXPECT_FALSE(quiet.Contains("normalised"));
}

TEST(TrackChainFile, RoundTripsExactlyWithoutRounding) {
  TrackChainFile file;
  file.name = "Square";
  // The width, lane positions and speeds carry more digits than the rounded form keeps, so any
  // rounding on the way would show.
  file.chain = testing::MakeChain(testing::SquareLoop(), 12.345678f, {{0.1234567f, true, 87.654321f}, {0.7654321f}});
  file.chain.GenerateTrackData();
  // The flags, distance, colour, selection and waypoint settings get distinctive values, so that a
  // field dropped in writing or reading doesn't go unnoticed.
  file.chain.GetInterface(7)->SetLocked(true);
  file.chain.GetInterface(8)->SetNoLaneChange(true);
  file.chain.GetInterface(9)->SetTrackDistance(33.3f);
  file.chain._wallColor = Color{0.1f, 0.2f, 0.3f, 0.4f};
  file.chain._currentInterface = 5;
  file.chain._showMyTools = true;
  file.waypoints = {WaypointAutoGenerationMode::DIRECT, 2};
  std::string text = SerializeTrackChain(file, {.round = false});
  TrackChainLoadResult r = ParseTrackChain(text, "memory");
  ASSERT_TRUE(r.ok) << r.error;
  // Comparing the texts also covers stored fields that the checks below don't name.
  EXPECT_EQ(SerializeTrackChain(r.file, {.round = false}), text);
  const RaceTrackChain& back = r.file.chain;
  for (int i = 0; i < file.chain.GetInterfaceCount(); ++i) {
    const TrackInterface& a = *file.chain.GetInterface(i);
    const TrackInterface& b = *back.GetInterface(i);
    // Exact equality is meant here and in the checks below: unrounded output has to bring back the
    // same float, not a close one.
    EXPECT_EQ(a.position(), b.position());
    EXPECT_EQ(a.rotation(), b.rotation());
    EXPECT_EQ(a.width(), b.width());
    EXPECT_EQ(a.radius(), b.radius());
    EXPECT_EQ(a.leftWallNode(), b.leftWallNode());
    EXPECT_EQ(a.isLocked(), b.isLocked());
    EXPECT_EQ(a.noLaneChange(), b.noLaneChange());
    EXPECT_EQ(a.GetTrackDistance(), b.GetTrackDistance());
    for (int j = 0; j < a.raceLineNodeCount(); ++j) {
      EXPECT_EQ(a.GetRaceLineNode(j)->speed(), b.GetRaceLineNode(j)->speed());
      EXPECT_EQ(a.GetRaceLineNode(j)->tValue(), b.GetRaceLineNode(j)->tValue());
      EXPECT_EQ(a.GetRaceLineNode(j)->reverse(), b.GetRaceLineNode(j)->reverse());
    }
  }
  EXPECT_EQ(back._wallColor, file.chain._wallColor);
  EXPECT_EQ(back._currentInterface, 5);
  EXPECT_TRUE(back._showMyTools);
  EXPECT_EQ(r.file.waypoints.mode, WaypointAutoGenerationMode::DIRECT);
  EXPECT_EQ(r.file.waypoints.preferredNodeIndex, 2);
}

// Saving with the default options rounds the numbers. Rounding a value that is already rounded
// must change nothing, or each load and save would make the file drift.
TEST(TrackChainFile, RoundedFilesAreStableOnceWritten) {
  TrackChainFile file;
  file.name = "Square";
  file.chain = testing::MakeChain(testing::SquareLoop(), 12.345678f, {{0.1234567f, false, 87.654321f}});
  std::string first = SerializeTrackChain(file);
  TrackChainLoadResult r = ParseTrackChain(first, "memory");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(SerializeTrackChain(r.file), first);
  // The width keeps three decimals, 12.345678 to 12.346, and the lane speed two, 87.654321 to
  // 87.65.
  EXPECT_FLOAT_EQ(r.file.chain.GetInterface(0)->width(), 12.346f);
  EXPECT_FLOAT_EQ(r.file.chain.GetInterface(0)->GetRaceLineNode(0)->speed(), 87.65f);
  // The text must hold the short decimal. A float widened to double and printed in full would show
  // a long tail of digits instead.
  EXPECT_NE(first.find("\"w\":12.346"), std::string::npos);
}

}  // namespace
}  // namespace kestrova
