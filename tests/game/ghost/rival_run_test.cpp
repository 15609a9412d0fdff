// A leaderboard run raced as a ghost: the game simulates the downloaded inputs into a ghost on
// the run's own path, a race against it keeps the ghost within one physics step of that path,
// and a text that is not a run is refused before anything is started.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "app/recorded_race.h"
#include "game/ghost/ghost_file.h"
#include "game/ghost/rival_run.h"
#include "game/race/race_launch.h"
#include "game/race/race_sequence_manager.h"
#include "platform/device.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova {
namespace {

constexpr const char* kChallenge = "KB2_Coast_TimeAttack";

struct Made {
  std::string ghost, error;
  std::string text;  // the ghost file's, read before the game's folders go
};

// Runs the maker in a game of its own until it answers.
Made MakeGhost(const std::string& inputs) {
  testing::CoreGame game;
  Made made;
  bool answered = false;
  auto* maker = GameObject::Create("Leaderboard")->AddComponent<RivalGhostMaker>();
  maker->program = KESTROVA_BINARY;
  maker->Make(inputs, std::string(kChallenge) + "_BE_7", [&](const std::string& ghost, const std::string& error) {
    made.ghost = ghost;
    made.error = error;
    answered = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (!answered && std::chrono::steady_clock::now() < deadline) {
    game.world().Step(1, 0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(answered) << "the simulation answered";
  if (!made.ghost.empty()) made.text = Files::ReadAllText(made.ghost).text;
  return made;
}

TEST(RivalRun, TheGhostOfADownloadedRunFollowsItsPathWithinOneStep) {
  Log::SetConsoleLevel(LogLevel::Error);
  testing::TempFolder folder;
  // A run as the server hands it out: the inputs file's text.
  const std::string inputsPath = Resources::PathOf(std::string("ghosts/") + kChallenge + ".inputs");
  const std::string inputs = Files::ReadAllText(inputsPath).text;
  ASSERT_FALSE(inputs.empty());

  const Made made = MakeGhost(inputs);
  ASSERT_EQ(made.error, "");
  GhostReadResult ghost = ParseGhostText(made.text);
  ASSERT_TRUE(ghost.ok) << ghost.error;
  const std::string ghostPath = (folder.path() / "rival.ghost").string();
  ASSERT_TRUE(Files::WriteAllText(ghostPath, made.text));

  // The player drives the same run, so its car is on the run's path at every step.
  RivalRuns::Choose({kChallenge, "Rival", ghostPath});
  std::vector<Vector3> ghostSeen, carSeen;
  RecordedRace raced = RunRecordedRace({.inputs = {.replay = inputsPath}, .afterFrame = [&] {
                                          RaceLaunch* launch = RaceLaunch::instance();
                                          RaceSequenceManager* race = RaceSequenceManager::instance();
                                          if (!launch || !launch->ghostCar || !launch->playerCar || !race ||
                                              race->current() != RaceSequence::DRIVE)
                                            return;
                                          ghostSeen.push_back(launch->ghostCar->transform().position());
                                          carSeen.push_back(launch->playerCar->transform().position());
                                        }});
  RivalRuns::Clear();
  ASSERT_EQ(raced.error, "");
  ASSERT_EQ(raced.result["outcome"], "won");

  ASSERT_EQ(ghost.track.positions.size(), raced.positions.size()) << "a sample for every step of the run";
  EXPECT_EQ(std::memcmp(ghost.track.positions.data(), raced.positions.data(), raced.positions.size() * sizeof(Vector3)),
            0)
      << "the ghost is the run's path, bit for bit";

  float maxStep = 0;
  for (std::size_t i = 1; i < raced.positions.size(); ++i)
    maxStep = std::max(maxStep, Vector3::Distance(raced.positions[i], raced.positions[i - 1]));
  ASSERT_GT(maxStep, 0.5f) << "the run drove";
  ASSERT_GT(carSeen.size(), 1000u);
  float worst = 0;
  for (std::size_t i = 0; i < carSeen.size(); ++i) worst = std::max(worst, Vector3::Distance(ghostSeen[i], carSeen[i]));
  EXPECT_LE(worst, maxStep * 1.01f) << "the ghost stays within one step of the run it replays";
}

TEST(RivalRun, ATextThatIsNotARunIsRefusedWithoutASimulation) {
  Log::SetConsoleLevel(LogLevel::Error);
  for (const char* text : {"", "<html>not found</html>", "kestrova-inputs 1\ngame 0.1.0\nseed x\n"}) {
    const Made made = MakeGhost(text);
    EXPECT_EQ(made.ghost, "") << text;
    EXPECT_NE(made.error.find("not a valid inputs file"), std::string::npos) << made.error;
  }
}

}  // namespace
}  // namespace kestrova
