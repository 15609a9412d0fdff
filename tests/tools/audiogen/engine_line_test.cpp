/*
 * Checks the two steps from a car's engine text to the timing of its combustions. ParseEngineLine
 * is fed texts it must read and texts it must refuse, where a refusal is a count of 0 together
 * with a message. FiringPattern is then given hand-made EngineLine values, so its cases do not
 * depend on the parser. Its firings are compared per exhaust bank as whole crank degrees, which
 * BankIntervals works out.
 */
#include "tools/audiogen/engine_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tools/audiogen/engine_voice.h"

namespace kestrova::audiogen {
namespace {

TEST(EngineLine, ReadsTheCylindersOfTheRecordsEngineLines) {
  const struct {
    const char* text;
    int cylinders;
    CylinderLayout layout;
  } cases[] = {
      {"2.0 L 4 cyl. | 150 hp | 0-100 km/h 8.9 s | 205 km/h", 4, CylinderLayout::Inline},
      {"3.0 L 6 cyl. | 160 hp", 6, CylinderLayout::Inline},
      {"2.5 L V6 | 190 hp | 0-100 km/h 7.6 s", 6, CylinderLayout::Vee},
      {"3.2 L V8 | 310 hp", 8, CylinderLayout::Vee},
      {"12 cyl.", 12, CylinderLayout::Inline},
      // Only the engine part counts: a V8 named later in the line is not this engine's.
      {"1.3 L 4 cyl. | beats a V8 uphill", 4, CylinderLayout::Inline},
  };
  for (const auto& c : cases) {
    const EngineLine line = ParseEngineLine(c.text);
    EXPECT_EQ(line.cylinders, c.cylinders) << c.text;
    EXPECT_EQ(line.layout, c.layout) << c.text;
    EXPECT_TRUE(line.error.empty()) << c.text << ": " << line.error;
  }
}

TEST(EngineLine, SaysWhatItCouldNotRead) {
  // These fail for different reasons: the count stands after the bar, a vee needs an even number,
  // 0 and 40 lie outside 1 to 16, and the V of xV8 follows neither a space nor the start.
  for (const char* text : {"", "electric | 300 hp", "2.0 L | 4 cyl.", "V7", "0 cyl.", "40 cyl.", "xV8"}) {
    const EngineLine line = ParseEngineLine(text);
    EXPECT_EQ(line.cylinders, 0) << text;
    EXPECT_FALSE(line.error.empty()) << text;
  }
}

// Degrees of crank between the firings of one exhaust bank, in firing order.
std::vector<int> BankIntervals(const std::vector<Firing>& firings, int bank) {
  std::vector<double> at;
  for (const Firing& f : firings)
    if (f.bank == bank) at.push_back(f.at);
  std::vector<int> intervals;
  // A bank without firings never enters the loop, so at[0] is not touched and the result is empty,
  // as the inline cases expect on the right.
  for (std::size_t i = 0; i < at.size(); ++i) {
    // The last firing is followed by the first one of the next cycle, hence the + 1. Cross-plane
    // bank 0 fires at 0, 3/8, 5/8 and 6/8, which gives 270, 180, 90 and, round the end, 180.
    const double next = i + 1 < at.size() ? at[i + 1] : at[0] + 1;
    intervals.push_back(static_cast<int>(std::lround((next - at[i]) * 720)));
  }
  return intervals;
}

TEST(EngineLine, FiringPatternsSpreadTheCylindersOverTheCycleAndTheBanks) {
  const struct {
    EngineLine engine;
    bool crossPlane;
    std::vector<int> left, right;  // crank degrees between firings on each bank
  } cases[] = {
      {{4, CylinderLayout::Inline, {}}, false, {180, 180, 180, 180}, {}},
      {{6, CylinderLayout::Inline, {}}, false, {120, 120, 120, 120, 120, 120}, {}},
      {{6, CylinderLayout::Vee, {}}, false, {240, 240, 240}, {240, 240, 240}},
      {{8, CylinderLayout::Vee, {}}, false, {180, 180, 180, 180}, {180, 180, 180, 180}},
      // The cross-plane eight: each bank fires unevenly, which is its burble.
      {{8, CylinderLayout::Vee, {}}, true, {270, 180, 90, 180}, {90, 180, 270, 180}},
  };
  for (const auto& c : cases) {
    const std::vector<Firing> firings = FiringPattern(c.engine, c.crossPlane);
    ASSERT_EQ(static_cast<int>(firings.size()), c.engine.cylinders);
    for (std::size_t k = 0; k < firings.size(); ++k)
      EXPECT_DOUBLE_EQ(firings[k].at, double(k) / c.engine.cylinders);  // the crank fires evenly overall
    EXPECT_EQ(BankIntervals(firings, 0), c.left) << c.engine.cylinders << " cross " << c.crossPlane;
    EXPECT_EQ(BankIntervals(firings, 1), c.right) << c.engine.cylinders << " cross " << c.crossPlane;
  }
}

}  // namespace
}  // namespace kestrova::audiogen
