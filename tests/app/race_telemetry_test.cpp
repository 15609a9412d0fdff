// `kestrova race --telemetry`: one CSV row per physics step of the player's car, and
// tools/plot_telemetry.py turning one or two such files into a picture.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int exitCode = -1;
  std::string output;
};

// The command is built from fixed strings and the test's own temporary paths.
RunResult Shell(const std::string& command) {
  RunResult run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  // Only a normal exit has an exit code. A program ended by a signal keeps -1, so a crash can't
  // pass for exit code 0 or for the refusal code 2.
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class RaceTelemetryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder,
    // which TearDown deletes whole.
    dir_ = fs::temp_directory_path() / ("kestrova-telemetry-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  RunResult Race(const std::string& args) {
    return Shell("env -u DISPLAY -u WAYLAND_DISPLAY KESTROVA_PROFILE_DIR=" + (dir_ / "profile").string() +
                 " KESTROVA_CONFIG_DIR=" + (dir_ / "config").string() + " " + KESTROVA_BINARY + " race " + args);
  }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// Keeps the last line that starts with '{', so log lines around the result don't matter. Parsing
// runs with exceptions off: a broken line gives a discarded value and no such line gives null, and
// both fail the caller's is_object() check.
nlohmann::json LastJsonLine(const std::string& output) {
  std::istringstream lines(output);
  std::string line;
  nlohmann::json last;
  while (std::getline(lines, line))
    if (!line.empty() && line[0] == '{') last = nlohmann::json::parse(line, nullptr, false);
  return last;
}

TEST_F(RaceTelemetryTest, OneRowPerPhysicsStepWithEveryColumnAndAPlotOfIt) {
  RunResult run = Race("--challenge KB2_Circuit_TopSpeed --player-ai --no-save --record-inputs " + File("run.inputs") +
                       " --telemetry " + File("run.csv"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  nlohmann::json result = LastJsonLine(run.output);
  ASSERT_TRUE(result.is_object()) << run.output;

  std::ifstream csv(File("run.csv"));
  std::string header;
  std::getline(csv, header);
  EXPECT_EQ(header, "time,distance,interface,lane,speed,throttle,brake,steering,gear,engine_rpm,gap");
  long rows = 0;
  double lastTime = 0, topSpeed = 0, lastDistance = 0;
  // The header is already read, so rows counts data lines only. std::stod throws on a cell that
  // doesn't start with a number, which fails the test too.
  for (std::string line; std::getline(csv, line); ++rows) {
    std::vector<double> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(std::stod(cell));
    ASSERT_EQ(fields.size(), 11u) << line;
    EXPECT_GE(fields[0], lastTime) << line;  // the race clock never runs back
    lastTime = fields[0];
    lastDistance = fields[1];
    topSpeed = std::max(topSpeed, fields[4]);
  }
  // The recorded inputs hold exactly one step per physics step of the car.
  EXPECT_EQ(rows, result["inputSteps"].get<long>());
  EXPECT_EQ(rows, result["telemetryRows"].get<long>());
  EXPECT_NEAR(lastTime, result["playerTime"].get<double>(), 0.05);
  EXPECT_GT(topSpeed, 100);
  EXPECT_GT(lastDistance, 500);  // a top-speed run covers most of a kilometre

  // Only the picture needs matplotlib. The checks on the CSV have run by now, so a skip here loses
  // none of them.
  if (Shell("/usr/bin/python3 -c 'import matplotlib'").exitCode != 0) GTEST_SKIP() << "python3-matplotlib is missing";
  std::string png = File("plot.png");
  // The same file is given twice, with a label for each, to take the path that compares two runs.
  RunResult plot = Shell(std::string("/usr/bin/python3 ") + KESTROVA_PLOT_TOOL + " " + File("run.csv") + " " +
                         File("run.csv") + " --labels A B -o " + png);
  ASSERT_EQ(plot.exitCode, 0) << plot.output;
  std::ifstream image(png, std::ios::binary);
  char signature[8] = {};
  image.read(signature, 8);
  // A PNG file starts with the byte 0x89 and then the letters "PNG", hence the offset of 1.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the tool reads it.
  std::ofstream(File("bad.csv")) << "time,speed\n1,2\n";
  RunResult bad = Shell(std::string("/usr/bin/python3 ") + KESTROVA_PLOT_TOOL + " " + File("bad.csv") + " -o " + png);
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.output.find("not a telemetry file"), std::string::npos) << bad.output;
}

// The computer driver starts a Duel on lane 0 and moves over to pass: the lane column is the
// lane the car is on (the variant has two), not a lane number the player's controller keeps.
TEST_F(RaceTelemetryTest, TheLaneColumnFollowsTheCarAcrossLanes) {
  RunResult run = Race("--challenge KB2_Circuit_Race --player-ai --no-save --telemetry " + File("race.csv"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::ifstream csv(File("race.csv"));
  std::string line;
  std::getline(csv, line);
  std::map<int, long> rowsPerLane;
  while (std::getline(csv, line)) {
    std::istringstream cells(line);
    std::string cell;
    for (int column = 0; column <= 3; ++column) std::getline(cells, cell, ',');
    ++rowsPerLane[std::stoi(cell)];
  }
  EXPECT_GT(rowsPerLane[0], 0);
  EXPECT_GT(rowsPerLane[1], 0);
  EXPECT_EQ(rowsPerLane.size(), 2u);
}

TEST_F(RaceTelemetryTest, RefusesWhatCannotBeWritten) {
  EXPECT_EQ(Race("--all --telemetry " + File("all.csv")).exitCode, 2);
  RunResult run =
      Race("--challenge KB2_Circuit_TopSpeed --player-ai --no-save --telemetry " + File("missing-folder/run.csv"));
  EXPECT_EQ(run.exitCode, 2);  // refused before the race
  EXPECT_NE(run.output.find("--telemetry " + File("missing-folder/run.csv") + ": the folder"), std::string::npos)
      << run.output;
}

}  // namespace
