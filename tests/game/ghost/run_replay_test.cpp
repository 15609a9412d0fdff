// A run is its inputs: a race recorded with its inputs file and simulated again from it on the
// same build ends in the same pose, bit for bit, with the same race time; a file of another
// format version is refused before anything runs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstring>
#include <thread>
#include <filesystem>

#include "app/game_runtime.h"
#include "app/race_inputs.h"
#include "game/core/records_loader.h"
#include "game/debug/debug_options.h"
#include "game/ghost/run_inputs_session.h"
#include "game/race/race_sequence_manager.h"
#include "game/scenes/race/race_session.h"
#include "platform/device.h"
#include "platform/scheduling.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova {
namespace {

struct RunEnd {
  nlohmann::json result;
  float raceTimer = 0;
};

// The race command's run: loading screen and countdown, then `frames` steps of driving.
RunEnd Race(const std::string& challenge, RaceInputsArgs args, unsigned seed, bool playerAi, int frames) {
  testing::TempFolder profile;
  RunOptions options;
  options.headless = true;
  options.profileDir = profile.path().string();
  std::string name = challenge, car;
  RunInputs replay;
  EXPECT_EQ(PrepareRaceInputs(args, name, car, seed, playerAi, replay), "");
  options.seed = seed;
  RunEnd end;
  {
    GameRuntime runtime(options);
    DebugOptions::Current().playerIsAi = playerAi;
    RecordsResult loaded = LoadPackagedGameRecords();
    EXPECT_TRUE(loaded.ok());
    if (!loaded.ok()) return end;
    const GameRecords& records = *loaded.records;
    RegisterRaceContent(runtime.engine(), Application::dataPath(), records);
    GameObject& managers = BuildRaceManagers(records);
    RaceChoice choice;
    EXPECT_EQ(ResolveRace(records, Application::dataPath(), name, car, choice), "");
    RunInputsSession* session = AttachRaceInputs(managers, args, replay, name, choice.car->ID, seed, playerAi);
    managers.AddComponent<RaceScript>()->maxTime = 1000;
    runtime.engine().Tick(Time::fixedDeltaTime());
    StartRace(choice);
    // The scenes load on worker threads: give them real time until the drive starts.
    for (int i = 0; i < 20000; ++i) {
      RaceSequenceManager* race = RaceSequenceManager::instance();
      if (race && race->current() >= RaceSequence::DRIVE) break;
      runtime.engine().Tick(Time::fixedDeltaTime());
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (int i = 0; i < frames; ++i) runtime.engine().Tick(Time::fixedDeltaTime());
    EXPECT_TRUE(FinishRaceInputs(session, args, end.result));
    if (RaceSequenceManager* race = RaceSequenceManager::instance()) end.raceTimer = race->raceTimer;
  }
  DebugOptions::Current().playerIsAi = false;
  return end;
}

TEST(RunReplay, ARaceSimulatedAgainFromItsInputsEndsTheSameBitForBit) {
  Log::SetConsoleLevel(LogLevel::Error);
  testing::TempFolder folder;
  const std::string file = (folder.path() / "run.inputs").string();
  RunEnd recorded = Race("Q17_Coast_TimeAttack", {.record = file}, 11, true, 1000);
  ASSERT_TRUE(Files::Exists(file));
  RunInputsReadResult read = LoadRunInputs(file);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.inputs.seed, 11u);
  EXPECT_TRUE(read.inputs.computerDriven);
  ASSERT_GT(read.inputs.steps.size(), 500u);
  ASSERT_GT(recorded.raceTimer, 5) << "the run drove";

  RunEnd replayed = Race("", {.replay = file}, 1, false, 1000);
  EXPECT_EQ(replayed.result["finalPose"], recorded.result["finalPose"]);
  EXPECT_EQ(replayed.result["inputSteps"], recorded.result["inputSteps"]);
  EXPECT_EQ(std::memcmp(&replayed.raceTimer, &recorded.raceTimer, sizeof(float)), 0);

  std::string other = Files::ReadAllText(file).text;
  other.replace(0, std::string("kestrova-inputs 1").size(), "kestrova-inputs 9");
  ASSERT_TRUE(Files::WriteAllText(file, other));
  std::string challenge, car;
  unsigned seed = 0;
  bool ai = false;
  RunInputs replay;
  EXPECT_NE(PrepareRaceInputs({.replay = file}, challenge, car, seed, ai, replay).find("format version 9"),
            std::string::npos);
}

}  // namespace
}  // namespace kestrova
