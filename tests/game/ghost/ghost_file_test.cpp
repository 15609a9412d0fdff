// The ghost file: the writer's lines, the reader's table of good and bad files, and that every
// written run reads back bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/ghost/ghost_file.h"
#include "tests/support/expect_near.h"

namespace kestrova {
namespace {

TEST(GhostFile, TheExampleLineIsAQuarterTurnAboutTheVertical) {
  // The first three fields are the position and the last four the rotation as x, y, z, w. Here y
  // and w are the sine and cosine of 45 degrees, half of the quarter turn, so forward comes out as
  // right.
  GhostReadResult r = ParseGhostText("1.5  0  -2  0  0.7071068  0  0.7071068\n");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.track.positions.size(), 1u);
  testing::ExpectNear(r.track.positions[0], {1.5f, 0, -2});
  testing::ExpectNear(r.track.rotations[0] * Vector3::forward(), Vector3::right());
}

TEST(GhostFile, WrittenRunsReadBackBitForBit) {
  // Values that lose bits easily: a tiny and a huge magnitude, a negative zero, and fractions such
  // as 0.1 and 1/3 with no exact binary form.
  std::vector<Vector3> positions = {{1.5f, 0, -2}, {1e-7f, -123456.78f, 3.0e20f}, {-0.0f, 0.1f, 1.0f / 3.0f}};
  std::vector<Quaternion> rotations = {Quaternion::AngleAxis(90, Vector3::up()), Quaternion::Euler(10, 20, 30),
                                       Quaternion::identity()};
  std::string text = WriteGhostText(positions, rotations);
  // Eight digits are needed here: the shorter 0.7071068 lies nearer to the next float up and would
  // read back one bit off.
  EXPECT_EQ(text.substr(0, text.find('\n')), "1.5  0  -2  0  0.70710677  0  0.70710677");
  EXPECT_NE(text.find("3e+20"), std::string::npos) << "large magnitudes take an exponent";
  EXPECT_EQ(text.back(), '\n');
  GhostReadResult r = ParseGhostText(text);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.track.positions.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The bytes are compared because == takes -0 and 0 as equal and would miss a lost sign.
    EXPECT_EQ(std::memcmp(&r.track.positions[i], &positions[i], sizeof(Vector3)), 0) << i;
    EXPECT_EQ(std::memcmp(&r.track.rotations[i], &rotations[i], sizeof(Quaternion)), 0) << i;
  }
}

struct FileCase {
  const char* name;
  std::string text;
  int samples;    // when read
  // Lines count from 1, which leaves 0 free to mean that the file is accepted.
  int errorLine;  // 0: reads
  // A fragment to look for in the message, not the whole of it.
  const char* errorText;
};

class GhostFileCases : public ::testing::TestWithParam<FileCase> {};

TEST_P(GhostFileCases, ReadOrRefusedWithTheLine) {
  const FileCase& c = GetParam();
  // The limit of 3 samples applies to every case, so a table entry meant to read must not have
  // more lines than that.
  GhostReadResult r = ParseGhostText(c.text, 3);
  if (c.errorLine == 0) {
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(static_cast<int>(r.track.positions.size()), c.samples);
    EXPECT_EQ(r.track.rotations.size(), r.track.positions.size());
  } else {
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, c.errorLine);
    EXPECT_NE(r.error.find("line " + std::to_string(c.errorLine) + ": "), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.errorText), std::string::npos) << r.error;
    EXPECT_TRUE(r.track.positions.empty()) << "a refused file keeps nothing";
  }
}

// A valid sample without its line end, so each case adds the ending it tests.
const std::string kLine = "1  2  3  0  0  0  1";

// Fields are parted by exactly two spaces: with one, "1 2" is read as a single bad field 1; with
// three, field 2 starts with a space. Numbers too small for a float are accepted, while those too
// large are refused: 1e-46 reads, 1e39 does not, as a float ends near 3.4e38. The 1e-400 and 1e400
// cases hold the same rule beyond the range of a double.
INSTANTIATE_TEST_SUITE_P(
    Files, GhostFileCases,
    ::testing::Values(FileCase{"Empty", "", 0, 0, ""}, FileCase{"TwoLines", kLine + "\n" + kLine + "\n", 2, 0, ""},
                      FileCase{"NoFinalLineFeed", kLine + "\n" + kLine, 2, 0, ""},
                      FileCase{"Crlf", kLine + "\r\n" + kLine + "\r\n", 2, 0, ""},
                      FileCase{"UpperCaseExponent", "1E+20  2  3  0  0  0  1\n", 1, 0, ""},
                      FileCase{"ShortLine", kLine + "\n1  2  3  0  0  0\n", 0, 2, "6 fields"},
                      FileCase{"LongLine", kLine + "  1\n", 0, 1, "more than seven"},
                      FileCase{"BlankLine", kLine + "\n\n" + kLine + "\n", 0, 2, "field 1"},
                      FileCase{"NotANumber", "1  2  x  0  0  0  1\n", 0, 1, "field 3"},
                      FileCase{"Comma", "1,5  2  3  0  0  0  1\n", 0, 1, "field 1"},
                      FileCase{"NaN", "nan  2  3  0  0  0  1\n", 0, 1, "field 1"},
                      FileCase{"Infinite", "1  2  3  0  0  0  inf\n", 0, 1, "field 7"},
                      FileCase{"OutOfFloatRange", "1e39  2  3  0  0  0  1\n", 0, 1, "field 1"},
                      FileCase{"BelowTheSmallestFloat", "1e-46  2  3  0  0  0  1\n", 1, 0, ""},
                      FileCase{"BelowTheSmallestDouble", "1e-400  2  3  0  0  0  1\n", 1, 0, ""},
                      FileCase{"PastTheLargestDouble", "1e400  2  3  0  0  0  1\n", 0, 1, "field 1"},
                      FileCase{"OneSpace", "1 2  3  0  0  0  1\n", 0, 1, "field 1"},
                      FileCase{"ThreeSpaces", "1   2  3  0  0  0  1\n", 0, 1, "field 2"},
                      FileCase{"LeadingSeparator", "  1  2  3  0  0  0  1\n", 0, 1, "field 1"},
                      FileCase{"TooManySamples", kLine + "\n" + kLine + "\n" + kLine + "\n" + kLine + "\n", 0, 4,
                               "more than 3 samples"}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrova
