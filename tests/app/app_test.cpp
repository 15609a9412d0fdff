// The `kestrova` program from the outside: headless runs stop by themselves and repeat with a
// seed, a missing display means headless, the subcommands take the shared options, the
// command line refuses what it cannot use, and a screenshot that was asked for is saved or
// the run fails.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
  RunResult run = Kestrova("sandbox --headless --frames 300 --seed 1");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Headless run"), std::string::npos);
  EXPECT_FALSE(FinalPosition(run.output).empty()) << run.output;
}

TEST(KestrovaTest, TheSameSeedDrivesTheSameRun) {
  std::string first = FinalPosition(Kestrova("sandbox --headless --frames 300 --seed 7").output);
  std::string second = FinalPosition(Kestrova("sandbox --headless --frames 300 --seed 7").output);
  std::string other = FinalPosition(Kestrova("sandbox --headless --frames 300 --seed 8").output);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);
  EXPECT_NE(first, other);  // the seed really steers the run
}

TEST(KestrovaTest, WithoutADisplayItRunsHeadlessAndSaysSo) {
  RunResult run = Kestrova("--seconds 1");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("No display found: running headless"), std::string::npos) << run.output;
}

// Nothing plays a headless game unless told: it says what it waits for.
TEST(KestrovaTest, AHeadlessGameWithoutAnEndSaysWhatItWaitsFor) {
  RunResult run = Kestrova("--headless", "timeout -s INT 8 env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_NE(run.output.find("it waits for a --script, --seconds or --frames"), std::string::npos) << run.output;
  RunResult bounded = Kestrova("--headless --frames 5");
  EXPECT_EQ(bounded.output.find("it waits for"), std::string::npos) << bounded.output;
}

TEST(KestrovaTest, TheCommandLineExplainsItselfAndRefusesBadOptions) {
  RunResult help = Kestrova("--help");
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--headless", "--frames", "--seconds", "--screenshot", "--seed", "--data", "--profile",
                             "--size", "--fullscreen", "--no-vsync", "--dev", "--count-draws", "sandbox"})
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  // Each bad line is refused with exit code 2 and one line that says why, before anything runs.
  for (const char* bad :
       {"--size 12", "--size 0x0", "--frames 0", "--frames 5 --seconds 1", "--data /nonexistent/dir", "--unknown",
        "--seconds nan", "--seconds inf", "--seconds -1", "--frames 1180591620717411303424", "--frames 2^70",
        "--seconds 1e300", "race --no-such-option", "sandbox --track", "--screenshot /dev/null --frames 1",
        "--screenshot /nonexistent/dir/shot.png --frames 1", "--profile /dev/null --frames 1"}) {
    RunResult refused = Kestrova(bad);
    EXPECT_EQ(refused.exitCode, 2) << bad << "\n" << refused.output;
    EXPECT_EQ(std::count(refused.output.begin(), refused.output.end(), '\n'), 1) << bad << "\n" << refused.output;
    EXPECT_LT(refused.output.size(), 200u) << bad << "\n" << refused.output;
  }
  EXPECT_NE(Kestrova("sandbox --help").output.find("--track"), std::string::npos);
}

// An output the race could not write fails at once, not after the whole race; a link or a
// device named as an output is never replaced or written through.
TEST(KestrovaTest, ARaceRefusesOutputsItCannotWriteBeforeItStarts) {
  const std::filesystem::path dir = ::testing::TempDir() + "kestrova-app-outputs";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::create_symlink(dir / "elsewhere", dir / "link");
  const std::string race = "race --no-save --challenge Q58_Circuit_TopSpeed --player-ai ";
  for (const std::string& option : {"--json", "--record-inputs", "--ghost", "--telemetry"})
    for (const std::string& target :
         {(dir / "link").string(), std::string("/dev/full"), dir.string(), (dir / "missing/run.txt").string()}) {
      RunResult refused = Kestrova(race + option + " " + target);
      EXPECT_EQ(refused.exitCode, 2) << option << " " << target << "\n" << refused.output;
      EXPECT_EQ(refused.output.find("New state"), std::string::npos) << "refused before the race: " << refused.output;
    }
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
  std::filesystem::remove_all(dir);
}

TEST(KestrovaTest, TheSandboxSubcommandTakesATrackAndTheSharedOptionsOnEitherSide) {
  RunResult coast = Kestrova("sandbox --track Coast_Road_new --headless --frames 60 --seed 3");
  EXPECT_EQ(coast.exitCode, 0) << coast.output;
  std::string circuit = FinalPosition(Kestrova("sandbox --headless --frames 60 --seed 3").output);
  EXPECT_EQ(FinalPosition(Kestrova("--headless --seed 3 sandbox --frames 60").output), circuit);
  EXPECT_EQ(FinalPosition(Kestrova("sandbox --track Race_Circuit --headless --frames 60 --seed 3").output), circuit);
  EXPECT_NE(coast.output.find("Sandbox track: Coast_Road_new"), std::string::npos) << coast.output;

  RunResult unknown = Kestrova("sandbox --track Moon_Base --headless --frames 1");
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.output.find("Unknown track \"Moon_Base\""), std::string::npos) << unknown.output;
}

TEST(KestrovaTest, ASavedScreenshotOrAFailingRun) {
  std::string shot = ::testing::TempDir() + "kestrova-app-shot.png";
  std::filesystem::remove(shot);
  // Headless runs draw no picture, counting the drawing or not.
  for (const char* extra : {"", " --count-draws"}) {
    RunResult headless = Kestrova("sandbox --headless --frames 3 --screenshot " + shot + extra);
    EXPECT_EQ(headless.exitCode, 1) << headless.output;
    EXPECT_NE(headless.output.find("Screenshot not saved"), std::string::npos) << headless.output;
    EXPECT_FALSE(std::filesystem::exists(shot));
  }
  const char* display = std::getenv("KESTROVA_TEST_DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no test display (KESTROVA_TEST_DISPLAY is unset)";
  // The first window frame is far longer than its predecessor (none): the run ends after it.
  // The system's GL and sound libraries keep a few allocations to the end; they are not ours.
  RunResult window = Kestrova("sandbox --seconds 0.05 --size 320x180 --screenshot " + shot,
                              std::string("ASAN_OPTIONS=detect_leaks=0 DISPLAY=") + display);
  EXPECT_EQ(window.exitCode, 0) << window.output;
  EXPECT_TRUE(std::filesystem::exists(shot)) << window.output;
}

TEST(KestrovaTest, HeadlessRunsPlanDrawingOnlyWhenCounting) {
  EXPECT_NE(Kestrova("sandbox --headless --frames 2").output.find("nothing is drawn"), std::string::npos);
  EXPECT_NE(Kestrova("sandbox --headless --frames 2 --count-draws").output.find("planned and counted"),
            std::string::npos);
}

}  // namespace
