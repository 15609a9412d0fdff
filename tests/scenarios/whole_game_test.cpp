// Whole sessions of the real program, headless and in a window, played by the same scripts
// `kestrova --script` offers players: a first start that scans a printed target, races it at
// the keyboard with the person-like driver and comes back (its run, as posted with the score,
// replays to the same score), and a returning player who goes straight to the garage.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/backends/sqlite/sqlite_preference_store.h"
#include "platform/device.h"
#include "tests/game/core/core_fixture.h"

extern char** environ;

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// The parameter: in a window (on the test display) rather than headless.
class WholeGame : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      const char* display = std::getenv("KESTROVA_TEST_DISPLAY");
      if (!display || !*display) GTEST_SKIP() << "no test display (KESTROVA_TEST_DISPLAY is unset)";
      display_ = display;
    }
    profile_ = folder_.path() / "profile";
    config_ = folder_.path() / "config";
    fs::create_directories(config_ / "kestrova");
    // No camera here: the picture of a printed target is what the scan looks at.
    std::ofstream(config_ / "kestrova" / "settings.json") << R"({"cameraPermission": "granted", "servicesUrl": ""})";
  }

  // Runs the program on `script`; answers its exit status and keeps its log.
  int Play(const std::string& name, const std::string& script) {
    fs::path file = folder_.path() / (name + ".txt");
    std::ofstream(file) << script;
    log_ = folder_.path() / (name + ".log");
    std::string target = std::string(KESTROVA_SOURCE_DATA_DIR) + "/scan/targets/DRN.png";
    std::vector<std::string> args = {KESTROVA_EXE,    "--dev", "--profile", profile_.string(),
                                     "--scan-source", target,  "--script",  file.string()};
    if (display_.empty()) args.insert(args.begin() + 1, "--headless");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + config_.string(), "LC_ALL=en_GB.UTF-8"};
    if (!display_.empty()) {
      env.push_back("DISPLAY=" + display_);
      // The GL driver and the X libraries keep allocations until the process ends and are
      // unloaded before the leak report; the headless run checks the game's own leaks.
      const char* asan = std::getenv("ASAN_OPTIONS");
      env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
    }
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("XDG_CONFIG_HOME=", 0) == 0 || entry.rfind("LC_ALL=", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0)
        continue;
      if (!display_.empty() && entry.rfind("ASAN_OPTIONS=", 0) == 0) continue;
      env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Log() const {
    std::stringstream text;
    text << std::ifstream(log_).rdbuf();
    return text.str();
  }

  testing::TempFolder folder_;
  fs::path profile_, config_, log_;
  std::string display_;  // empty: headless
};

TEST_P(WholeGame, AFirstSessionScansRacesAndComesBackAndTheNextGoesStraightToTheGarage) {
  const char* session = R"(# Welcome: scan a car.
wait-for WelcomePanel/ConfirmButton 30
check-text WelcomePanel/MainText "model car"
tap WelcomePanel/ConfirmButton
wait-for CarScanPopup/ConfirmButton 60
tap CarScanPopup/ConfirmButton
wait-scene Car_Scan_be 60
wait-scene Garage_Scene 120
wait-for DRN_Garage 30
# The new car's delivery (the fourth card, always open), with the privacy notice accepted,
# driven at the keyboard by the person-like driver.
wait 2
tap ChallengesButton
wait-for PrivacyPopup/ConfirmButton 10
tap PrivacyPopup/ConfirmButton
wait-for InfoPopup/OK 10
tap InfoPopup/OK
wait 0.5
tap Card3
wait 0.5
tap Start
wait-scene Loading 60
person-driver
wait-for PressToStart 120
tap 640 360
wait-for OneTimeControlPanel 120
tap Keyboard
# Wound on: several steps a frame, which the run must replay all the same.
wait 1
console "timescale 8"
wait-scene Garage_Scene 900
wait 1
)";
  ASSERT_EQ(Play("first", session), 0) << Log();
  std::string log = Log();
  EXPECT_NE(log.find("New state : RESULTS"), std::string::npos);
  const std::string scored = "Challenge ended, setting score ";
  const auto at = log.find(scored);
  ASSERT_NE(at, std::string::npos);
  const std::string score = log.substr(at + scored.size(), log.find(' ', at + scored.size()) - at - scored.size());

  // The race's run, kept in the profile as the leaderboards receive it, drives the same race
  // again in the game's own headless race, as a server checking the score runs it.
  const fs::path run = profile_ / "Runs" / "DRN_Coast_Delivery.inputs";
  ASSERT_TRUE(fs::exists(run));
  const fs::path replayed = folder_.path() / "replayed.json";
  const std::string command = std::string("env -u DISPLAY ") + KESTROVA_EXE + " --profile " +
                              (folder_.path() / "scratch").string() + " race --no-save --inputs " + run.string() +
                              " --json " + replayed.string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream line(replayed);
  nlohmann::json result = nlohmann::json::parse(line, nullptr, false);
  ASSERT_TRUE(result.is_object());
  EXPECT_EQ(result["outcome"], "won");
  EXPECT_FLOAT_EQ(result["score"].get<float>(), std::stof(score)) << "the run replays to the score it was posted with";

  {
    std::unique_ptr<SqlitePreferenceStore> prefs = SqlitePreferenceStore::Open((profile_ / "prefs.sqlite").string());
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->GetInt("FirstLoad", 0), 1);
    EXPECT_EQ(prefs->GetString("PrivacyOK", ""), "true");
    EXPECT_EQ(prefs->GetString("InitialScanDone", ""), "true");
    EXPECT_FALSE(prefs->GetString("DRN", "").empty());  // owned
    EXPECT_EQ(prefs->GetInt("ControlMode", -1), 4);     // the first race's choice: the keyboard
  }
  std::ifstream analytics(profile_ / "analytics.jsonl");
  std::set<std::string> events;
  for (std::string line; std::getline(analytics, line);) events.insert(nlohmann::json::parse(line).value("event", ""));
  for (const char* e : {"CameraAuthorized", "CarScanned", "level_start"}) EXPECT_TRUE(events.count(e)) << e;
  EXPECT_TRUE(events.count("level_complete") || events.count("level_fail"));

  ASSERT_EQ(Play("again", "wait-scene Garage_Scene 60\ncheck-missing WelcomePanel\nwait 1\n"), 0) << Log();
  EXPECT_EQ(Log().find("Popup WelcomePanel"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(HeadlessAndInAWindow, WholeGame, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Window" : "Headless"; });

}  // namespace
}  // namespace kestrova
