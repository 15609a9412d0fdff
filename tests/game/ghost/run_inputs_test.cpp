// The inputs file: a run's header and steps read back bit for bit, and the table of files that
// are refused with their line.
#include <gtest/gtest.h>

#include "game/ghost/run_inputs.h"

namespace kestrova {
namespace {

RunInputs Sample() {
  RunInputs in;
  in.seed = 4294967295u;
  in.car = "Q17";
  in.challenge = "Q17_Coast_TimeAttack";
  in.computerDriven = true;
  in.steps = {{}, {1.0f, 0, -0.25f, 0, kPressCamera}, {1.5f, 1.0f / 3.0f, 0.1f, 1, kPressPause | kPressReload}};
  return in;
}

TEST(RunInputs, ARunReadsBackBitForBit) {
  RunInputs in = Sample();
  std::string text = WriteRunInputs(in);
  EXPECT_EQ(text.substr(0, text.find('\n')), "kestrova-inputs 1");
  RunInputsReadResult r = ParseRunInputs(text);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.inputs.gameVersion, kGameVersion);
  EXPECT_EQ(r.inputs.seed, in.seed);
  EXPECT_EQ(r.inputs.car, "Q17");
  EXPECT_EQ(r.inputs.challenge, "Q17_Coast_TimeAttack");
  EXPECT_TRUE(r.inputs.computerDriven);
  // Steps are compared exactly, without a tolerance, because a replay that starts from slightly
  // different inputs would drift away from the run.
  EXPECT_EQ(r.inputs.steps, in.steps);
  // Writing the parsed run again must give the same text, which also covers anything the
  // comparisons above leave out.
  EXPECT_EQ(WriteRunInputs(r.inputs), text);
}

// An editor's final blank line (or a few) is no step.
TEST(RunInputs, BlankLinesAtTheEndAreNoSteps) {
  for (const char* end : {"\n", "\n\n", "\r\n"}) {
    RunInputsReadResult r = ParseRunInputs(WriteRunInputs(Sample()) + end);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.inputs.steps, Sample().steps);
  }
}

struct InputsCase {
  const char* name;
  std::string from, to;  // replaced in the sample's text
  // Counted from 1 in the changed text, so a case that removes or adds a line shifts the lines
  // after it.
  int line;
  const char* what;
};

class RunInputsCases : public ::testing::TestWithParam<InputsCase> {};

TEST_P(RunInputsCases, RefusedWithTheLine) {
  const InputsCase& c = GetParam();
  std::string text = WriteRunInputs(Sample());
  std::size_t at = text.find(c.from);
  // Stops a case whose text no longer occurs in the sample; it would otherwise test nothing.
  ASSERT_NE(at, std::string::npos) << c.from;
  text.replace(at, c.from.size(), c.to);
  RunInputsReadResult r = ParseRunInputs(text);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.line, c.line) << r.error;
  EXPECT_NE(r.error.find(c.what), std::string::npos) << r.error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RunInputsCases,
    ::testing::Values(InputsCase{"NotAnInputsFile", "kestrova-inputs", "hello", 1, "not an inputs file"},
                      InputsCase{"OtherFormatVersion", "kestrova-inputs 1", "kestrova-inputs 2", 1,
                                 "format version 2 is not the version this game reads (1)"},
                      InputsCase{"NegativeSeed", "seed 4294967295", "seed -1", 3, "seed"},
                      InputsCase{"CarWithASlash", "car Q17", "car ../Q17", 4, "car code"},
                      InputsCase{"MissingChallenge", "challenge Q17_Coast_TimeAttack\n", "", 5, "challenge"},
                      InputsCase{"UnknownDriver", "driver ai", "driver ghost", 6, "driver"},
                      InputsCase{"ThrottleTooHigh", "1.5 0.33333334", "2 0.33333334", 10, "throttle"},
                      InputsCase{"SteeringNaN", "-0.25", "nan", 9, "steering"},
                      InputsCase{"UnknownPress", "1 6\n", "1 16\n", 10, "presses"},
                      InputsCase{"ShortStep", "0 0 0 0 0\n", "0 0 0 0\n", 8, "4 fields"},
                      InputsCase{"CutShort", "steps 3", "steps 4", 10, "cut short"},
                      InputsCase{"MoreStepsThanAnnounced", "steps 3", "steps 2", 10, "more steps"},
                      InputsCase{"CarriageReturnInTheVersion", "game " + std::string(kGameVersion) + "\n",
                                 "game 0.1.0\r\r\n", 2, "game"},
                      InputsCase{"BlankLineAmongTheSteps", "0 0 0 0 0\n", "0 0 0 0 0\n\n", 9, "blank line"}),
    [](const ::testing::TestParamInfo<InputsCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrova
