// The `kestrova` program from the outside: headless runs stop by themselves and repeat with a
// seed, a missing display means headless, and the command line refuses what it cannot use.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <regex>
#include <string>

namespace {

struct RunResult {
  int exitCode = -1;
  std::string output;
};

// Runs the program with the arguments (fixed strings from the tests) and collects its output.
// Its saved data and user settings go to a folder of the test's, never the user's own.
RunResult Kestrova(const std::string& args, const std::string& env = "env -u DISPLAY -u WAYLAND_DISPLAY") {
  std::string home = ::testing::TempDir() + "kestrova-app-test";
  std::string command = env + " KESTROVA_PROFILE_DIR=" + home + "/profile KESTROVA_CONFIG_DIR=" + home + "/config " +
                        KESTROVA_BINARY + " " + args + " 2>&1";
  RunResult run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string FinalPosition(const std::string& output) {
  std::smatch m;
  std::regex line("Sandbox car final position: \\(([^)]*)\\)");
  return std::regex_search(output, m, line) ? m[1].str() : "";
}

TEST(KestrovaTest, AHeadlessRunOf300FramesEndsByItself) {
  RunResult run = Kestrova("--headless --frames 300 --seed 1");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Headless run"), std::string::npos);
  EXPECT_FALSE(FinalPosition(run.output).empty()) << run.output;
}

TEST(KestrovaTest, TheSameSeedDrivesTheSameRun) {
  std::string first = FinalPosition(Kestrova("--headless --frames 300 --seed 7").output);
  std::string second = FinalPosition(Kestrova("--headless --frames 300 --seed 7").output);
  std::string other = FinalPosition(Kestrova("--headless --frames 300 --seed 8").output);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);
  EXPECT_NE(first, other);  // the seed really steers the run
}

TEST(KestrovaTest, WithoutADisplayItRunsHeadlessAndSaysSo) {
  RunResult run = Kestrova("--seconds 1");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("No display found: running headless"), std::string::npos) << run.output;
}

TEST(KestrovaTest, TheCommandLineExplainsItselfAndRefusesBadOptions) {
  RunResult help = Kestrova("--help");
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--headless", "--frames", "--seconds", "--screenshot", "--seed", "--data", "--profile",
                             "--size", "--fullscreen"})
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  for (const char* bad :
       {"--size 12", "--size 0x0", "--frames 0", "--frames 5 --seconds 1", "--data /nonexistent/dir", "--unknown"})
    EXPECT_NE(Kestrova(bad).exitCode, 0) << bad;
}

}  // namespace
