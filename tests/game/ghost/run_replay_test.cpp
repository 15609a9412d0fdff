// A run is its inputs: a race recorded with its inputs file and simulated again from it on the
// same build ends in the same pose, bit for bit, with the same race time and the same ghost;
// a file of another format version is refused before anything runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "app/recorded_race.h"
#include "platform/device.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova {
namespace {

TEST(RunReplay, ARaceSimulatedAgainFromItsInputsEndsTheSameBitForBit) {
  Log::SetConsoleLevel(LogLevel::Error);
  testing::TempFolder folder;
  const std::string file = (folder.path() / "run.inputs").string();
  RecordedRace recorded = RunRecordedRace(
      {.challenge = "Q17_Coast_TimeAttack", .seed = 11, .inputs = {.record = file}, .driveFrames = 1000});
  ASSERT_EQ(recorded.error, "");
  RunInputsReadResult read = LoadRunInputs(file);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.inputs.seed, 11u);
  EXPECT_TRUE(read.inputs.computerDriven);
  ASSERT_GT(read.inputs.steps.size(), 1000u);
  ASSERT_GT(recorded.raceTimer, 15) << "the run drove";

  RecordedRace replayed = RunRecordedRace({.playerAi = false, .inputs = {.replay = file}, .driveFrames = 1000});
  ASSERT_EQ(replayed.error, "");
  EXPECT_EQ(replayed.result["finalPose"], recorded.result["finalPose"]);
  EXPECT_EQ(replayed.result["inputSteps"], recorded.result["inputSteps"]);
  EXPECT_EQ(std::memcmp(&replayed.raceTimer, &recorded.raceTimer, sizeof(float)), 0);
  ASSERT_EQ(replayed.positions.size(), recorded.positions.size());
  EXPECT_EQ(
      std::memcmp(replayed.positions.data(), recorded.positions.data(), recorded.positions.size() * sizeof(Vector3)), 0)
      << "the same ghost";

  std::string other = Files::ReadAllText(file).text;
  other.replace(0, std::string("kestrova-inputs 1").size(), "kestrova-inputs 9");
  ASSERT_TRUE(Files::WriteAllText(file, other));
  RecordedRace refused = RunRecordedRace({.inputs = {.replay = file}});
  EXPECT_NE(refused.error.find("format version 9 is not the version this game reads"), std::string::npos)
      << refused.error;
}

// Busy threads on every core slow each frame down; what a run scores must not notice.
TEST(RunReplay, ATopSpeedRunScoresTheSameBitForBitOnABusyMachine) {
  Log::SetConsoleLevel(LogLevel::Error);
  const RecordedRaceOptions options{.challenge = "Q58_Circuit_TopSpeed", .seed = 3};
  RecordedRace calm = RunRecordedRace(options);
  ASSERT_EQ(calm.error, "");
  ASSERT_EQ(calm.result["outcome"], "won");

  std::atomic<bool> stop = false;
  std::vector<std::thread> burners;
  for (unsigned i = 0; i < 2 * std::max(1u, std::thread::hardware_concurrency()); ++i)
    burners.emplace_back([&stop] {
      volatile unsigned long spin = 0;
      while (!stop) spin = spin + 1;
    });
  RecordedRace busy = RunRecordedRace(options);
  stop = true;
  for (std::thread& t : burners) t.join();

  ASSERT_EQ(busy.error, "");
  EXPECT_EQ(busy.result.dump(), calm.result.dump()) << "score, outcome, time and final pose";
  ASSERT_EQ(busy.positions.size(), calm.positions.size());
  EXPECT_EQ(std::memcmp(busy.positions.data(), calm.positions.data(), calm.positions.size() * sizeof(Vector3)), 0);
}

}  // namespace
}  // namespace kestrova
