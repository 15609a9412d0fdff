// `kestrova race` from the outside: a run recorded with --record-inputs and simulated again
// with --inputs prints the same result line apart from the wall time.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/ghost/run_inputs.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace kestrova;

// The program's result line (its last line of standard output) for the arguments.
nlohmann::json Race(const std::string& args) {
  const std::string home = ::testing::TempDir() + "kestrova-race-replay";
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY KESTROVA_PROFILE_DIR=" + home +
                              "/profile KESTROVA_CONFIG_DIR=" + home + "/config " + KESTROVA_BINARY +
                              " race --headless --no-save " + args + " 2>/dev/null";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    pclose(pipe);
  }
  const std::size_t last = output.find_last_of('{');
  return last == std::string::npos ? nlohmann::json() : nlohmann::json::parse(output.substr(last), nullptr, false);
}

TEST(RaceReplayCommand, ARecordedRunReplaysToTheSameResultLine) {
  const std::string inputs = ::testing::TempDir() + "kestrova-race-replay.inputs";
  nlohmann::json recorded = Race("--challenge KB2_Coast_TimeAttack --player-ai --record-inputs " + inputs);
  ASSERT_TRUE(recorded.is_object()) << "no result line";
  ASSERT_EQ(recorded["outcome"], "won") << recorded.dump();
  nlohmann::json replayed = Race("--inputs " + inputs);
  ASSERT_TRUE(replayed.is_object()) << "no result line";
  recorded.erase("wallSeconds");
  replayed.erase("wallSeconds");
  EXPECT_EQ(replayed, recorded);
}

// A watched run (its results screen stays, its loading takes wall time) counts the same steps
// from the countdown to the results as its replay, which runs as fast as it can.
TEST(RaceReplayCommand, AWatchedRunAndItsReplayCountTheSameSteps) {
  const std::string inputs = ::testing::TempDir() + "kestrova-race-watched.inputs";
  nlohmann::json watched = Race("--challenge Q17_Circuit_TopSpeed --player-ai --realtime --record-inputs " + inputs);
  ASSERT_TRUE(watched.is_object()) << "no result line";
  nlohmann::json replayed = Race("--inputs " + inputs);
  ASSERT_TRUE(replayed.is_object()) << "no result line";
  for (const char* field : {"frames", "outcome", "score", "playerTime"})
    EXPECT_EQ(replayed[field], watched[field]) << field;
}

TEST(RaceReplayCommand, ScriptedKeysDriveAndAResetIsPartOfTheRun) {
  // A test drive at the keyboard: throttle, the reset key, throttle again.
  const std::string dir = ::testing::TempDir();
  const std::string script = dir + "kestrova-race-keys.txt";
  const std::string inputs = dir + "kestrova-race-keys.inputs";
  std::ofstream(script) << "wait 8\nhold UpArrow 5\nkey R\nwait 0.5\nhold UpArrow 3\n";
  nlohmann::json recorded = Race("--challenge Q17_Coast_TestDrive --script " + script + " --record-inputs " + inputs);
  ASSERT_TRUE(recorded.is_object()) << "no result line";
  EXPECT_EQ(recorded["outcome"], "finished") << "a test drive has no winner";
  std::stringstream text;
  text << std::ifstream(inputs).rdbuf();
  const RunInputsReadResult file = ParseRunInputs(text.str());
  ASSERT_TRUE(file.ok) << file.error;
  int driven = 0, resets = 0;
  for (const RunInputStep& step : file.inputs.steps) {
    if (step.throttle == 1) ++driven;
    if (step.presses & kPressReset) ++resets;
  }
  EXPECT_GT(driven, 5 * 50) << "the held key reached the car";
  EXPECT_EQ(resets, 1);
  nlohmann::json replayed = Race("--inputs " + inputs);
  ASSERT_TRUE(replayed.is_object()) << "no result line";
  recorded.erase("wallSeconds");
  replayed.erase("wallSeconds");
  EXPECT_EQ(replayed, recorded) << "the reset replays bit for bit";
}

}  // namespace
