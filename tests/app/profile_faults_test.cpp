// The player's progress under disk faults, from the outside: `kestrova race` runs with a
// preloaded library that kills it at its n-th write, sync, rename or unlink inside the profile,
// or fails every write from there on as a full disk does. Afterwards the profile is read with
// the game's own stores: nothing is set aside, and a completion never stands without its points.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backends/sqlite/sqlite_preference_store.h"
#include "platform/device/files.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

constexpr const char* kChallenge = "Q58_Circuit_TopSpeed";  // won by the computer driver

struct RaceRun {
  int exitCode = -1;
  bool killed = false;
  std::string output;
};

RaceRun Kestrova(const fs::path& profile, const std::string& args, const std::string& faults = "") {
  const std::string command = "env -u DISPLAY " + faults +
                              " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 KESTROVA_CONFIG_DIR=" +
                              (profile.parent_path() / "config").string() + " " + KESTROVA_BINARY + " " + args +
                              " --profile " + profile.string() + " 2>&1";
  RaceRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.killed = WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 128 + 9);
  return run;
}

RaceRun Race(const fs::path& profile, const std::string& faults = "") {
  return Kestrova(profile, std::string("race --player-ai --challenge ") + kChallenge, faults);
}

std::string Faults(const fs::path& profile, const std::string& mode, long at, const fs::path& count = {}) {
  std::string env = "LD_PRELOAD=" + std::string(KESTROVA_DISK_FAULTS) + " KESTROVA_FAULT_DIR=" + profile.string() +
                    " KESTROVA_FAULT_MODE=" + mode + " KESTROVA_FAULT_AT=" + std::to_string(at);
  if (!count.empty()) env += " KESTROVA_FAULT_COUNT=" + count.string();
  return env;
}

bool SetAside(const fs::path& profile) {
  for (const auto& entry : fs::directory_iterator(profile))
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos) return true;
  return false;
}

struct Progress {
  bool completed = false;
  int points = 0;
};

// The account's store keeps the same table as the device's, so one reader serves both.
Progress StoredProgress(const fs::path& file) {
  auto store = SqlitePreferenceStore::Open(file.string());
  if (!store) return {};
  return {store->GetInt(std::string(kChallenge) + "_completed", 0) == 1, store->GetInt("Points", 0)};
}

Progress DeviceProgress(const fs::path& profile) { return StoredProgress(profile / SqlitePreferenceStore::kFileName); }

class ProfileFaults : public ::testing::Test {
 protected:
  fs::path root = fs::path(::testing::TempDir()) / ("kestrova-faults-" + std::to_string(::getpid()));
  fs::path profile = root / "profile";
  void SetUp() override {
    fs::remove_all(root);
    fs::create_directories(profile);
  }
  void TearDown() override { fs::remove_all(root); }
};

TEST_F(ProfileFaults, AFullDiskKeepsTheStoresSaysSoAndFailsTheRun) {
  RaceRun first = Race(profile);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const Progress before = DeviceProgress(profile);
  ASSERT_TRUE(before.completed);
  ASSERT_GT(before.points, 0);

  // The next start finds the disk full from its first write on.
  RaceRun full = Race(profile, Faults(profile, "full", 1));
  EXPECT_NE(full.exitCode, 0) << "nothing could be saved: " << full.output;
  EXPECT_NE(full.output.find("the disk is full"), std::string::npos) << full.output;
  EXPECT_FALSE(SetAside(profile)) << "a full disk is no damage";
  EXPECT_EQ(full.output.find("damaged"), std::string::npos) << full.output;

  RaceRun freed = Race(profile);
  EXPECT_EQ(freed.exitCode, 0) << freed.output;
  EXPECT_EQ(freed.output.find("newly completed"), std::string::npos) << "the player is the same: " << freed.output;
  const Progress after = DeviceProgress(profile);
  EXPECT_TRUE(after.completed);
  EXPECT_EQ(after.points, before.points);
}

// A sample of the crash points of a winning race from a new profile (KESTROVA_CRASH_SWEEP=all,
// as scripts/crash-sweep sets it, takes every one): killed at any of them, the profile opens,
// nothing is set aside, and the challenge is completed with its points or not at all.
TEST_F(ProfileFaults, AKillAtAnyWriteLeavesACompletionWithItsPointsOrNeither) {
  const fs::path count = root / "count";
  RaceRun counted = Race(profile, Faults(profile, "kill", 0, count));
  ASSERT_EQ(counted.exitCode, 0) << counted.output;
  const Progress won = DeviceProgress(profile);
  ASSERT_TRUE(won.completed);
  long points = 0;
  std::ifstream(count) >> points;
  ASSERT_GT(points, 10);

  std::vector<long> sample;
  const char* sweep = std::getenv("KESTROVA_CRASH_SWEEP");
  for (long at = 1; at <= points; ++at)
    // A few early points (opening, first writes), and every one of the last writes, where the
    // result and its points are saved.
    if ((sweep && std::string(sweep) == "all") || at % 20 == 1 || at > points - 12) sample.push_back(at);
  int inconsistent = 0;
  for (long at : sample) {
    fs::remove_all(profile);
    fs::create_directories(profile);
    RaceRun killed = Race(profile, Faults(profile, "kill", at));
    SCOPED_TRACE("killed at write " + std::to_string(at) + " of " + std::to_string(points));
    EXPECT_TRUE(killed.killed) << killed.output;
    EXPECT_FALSE(SetAside(profile));
    // The device's store and the account's each hold the pair or neither.
    for (const auto& entry : fs::directory_iterator(profile)) {
      if (entry.path().extension() != ".sqlite") continue;
      const Progress left = StoredProgress(entry.path());
      EXPECT_EQ(left.completed, left.points == won.points)
          << entry.path().filename() << ": completed " << left.completed << ", points " << left.points;
      inconsistent += left.completed != (left.points == won.points);
    }
  }
  std::printf("%zu of %ld crash points swept, %d left a completion and its points apart\n", sample.size(), points,
              inconsistent);
}

// A returning player's start (the splash, the scan database copy, the services) killed at
// any of its writes keeps every earlier result.
TEST_F(ProfileFaults, AStartKilledAtAnyWriteKeepsEveryEarlierResult) {
  const std::string start = "--headless --seconds 4";
  ASSERT_EQ(Race(profile).exitCode, 0);
  const Progress won = DeviceProgress(profile);
  ASSERT_TRUE(won.completed);
  const fs::path saved = root / "saved";
  fs::copy(profile, saved, fs::copy_options::recursive);

  const fs::path count = root / "count";
  RaceRun counted = Kestrova(profile, start, Faults(profile, "kill", 0, count));
  ASSERT_EQ(counted.exitCode, 0) << counted.output;
  long points = 0;
  std::ifstream(count) >> points;
  ASSERT_GT(points, 0);
  const char* sweep = std::getenv("KESTROVA_CRASH_SWEEP");
  int swept = 0;
  for (long at = 1; at <= points; ++at) {
    if (!(sweep && std::string(sweep) == "all") && at % 8 != 1 && at != points) continue;
    ++swept;
    fs::remove_all(profile);
    fs::copy(saved, profile, fs::copy_options::recursive);
    RaceRun killed = Kestrova(profile, start, Faults(profile, "kill", at));
    SCOPED_TRACE("killed at write " + std::to_string(at) + " of " + std::to_string(points));
    EXPECT_TRUE(killed.killed) << killed.output;
    EXPECT_FALSE(SetAside(profile));
    const Progress left = DeviceProgress(profile);
    EXPECT_TRUE(left.completed);
    EXPECT_EQ(left.points, won.points);
  }
  std::printf("%d of %ld crash points of a start swept\n", swept, points);
}

// Each file a start reads, damaged each way a disk or a person damages files: the game starts
// and ends its run, sets a damaged store aside, and keeps the player's progress in the others.
TEST_F(ProfileFaults, AStartGoesThroughEveryDamagedFile) {
  ASSERT_EQ(Race(profile).exitCode, 0);
  const std::string start = "--headless --seconds 2";
  ASSERT_EQ(Kestrova(profile, start).exitCode, 0);
  const Progress won = DeviceProgress(profile);
  std::string cloud;
  for (const auto& entry : fs::directory_iterator(profile))
    if (entry.path().filename().string().rfind("cloud-", 0) == 0) cloud = entry.path().filename().string();
  ASSERT_FALSE(cloud.empty());
  const fs::path config = root / "config";
  fs::create_directories(config);
  const fs::path saved = root / "saved";
  fs::copy(profile, saved, fs::copy_options::recursive);

  // A healthy example of each file, so that a cut one can be made from it.
  const std::pair<fs::path, std::string> files[] = {
      {profile / "prefs.sqlite", ""},
      {profile / cloud, ""},
      {profile / "device_id", ""},
      {profile / "local_leaderboards.json",
       R"({"format":1,"boards":{"Q58_Circuit_TopSpeed_BE":[{"player":"p","alias":"P","value":170,"sequence":1}]}})"},
      {profile / "pending_scores.json", R"([{"id":"Q58_Circuit_TopSpeed_BE","value":170}])"},
      {profile / "analytics.jsonl", "{\"time\":1,\"event\":\"level_start\",\"params\":{}}\n"},
      {config / "input.json", R"({"zones":[{"name":"gas","x":0.9,"y":0.1}],"triggerThreshold":0.5})"},
  };
  const char* damages[] = {"truncated", "empty", "random", "wrong shape", "huge", "a folder", "no permission"};
  std::printf("%-26s", "file");
  for (const char* damage : damages) std::printf(" | %-13s", damage);
  std::printf("\n");
  for (const auto& [file, example] : files) {
    std::printf("%-26s", file.filename().string().substr(0, 26).c_str());
    for (const std::string damage : damages) {
      fs::remove_all(profile);
      fs::copy(saved, profile, fs::copy_options::recursive);
      fs::remove_all(config);
      fs::create_directories(config);
      std::string healthy = example.empty() ? Files::ReadAllText(file.string()).text : example;
      fs::remove_all(file);
      if (damage == "truncated")
        ASSERT_TRUE(Files::WriteAllText(file.string(), healthy.substr(0, healthy.size() / 2)));
      else if (damage == "empty")
        ASSERT_TRUE(Files::WriteAllText(file.string(), ""));
      else if (damage == "random")
        ASSERT_TRUE(Files::WriteAllText(file.string(), std::string("\x9c\x01\xff\x00\x7f{[\"\x80\xfe", 11)));
      else if (damage == "wrong shape")
        ASSERT_TRUE(Files::WriteAllText(file.string(), R"({"format":"1","boards":{},"zones":7})"));
      else if (damage == "huge") {
        std::ofstream(file) << healthy;
        fs::resize_file(file, std::uintmax_t{1} << 30);  // sparse: it takes no disk
      } else if (damage == "a folder")
        fs::create_directories(file / "inside");
      else {
        ASSERT_TRUE(Files::WriteAllText(file.string(), healthy));
        fs::permissions(file, fs::perms::none);
      }
      RaceRun run = Kestrova(profile, start);
      SCOPED_TRACE(file.filename().string() + ", " + damage + ":\n" + run.output.substr(0, 3000));
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(run.output.find("runtime error"), std::string::npos);
      EXPECT_EQ(run.output.find("terminate called"), std::string::npos);
      const bool aside = SetAside(profile) || SetAside(config);
      // A damaged device store starts a new player; any other damage leaves the progress alone.
      const bool storeItself = file.filename() == "prefs.sqlite";
      if (!storeItself) EXPECT_EQ(DeviceProgress(profile).points, won.points);
      std::printf(" | %-13s", run.exitCode != 0 ? "FAILED" : aside ? "set aside" : "read/ignored");
      std::error_code ec;
      fs::permissions(file, fs::perms::owner_all, ec);
    }
    std::printf("\n");
  }
}

}  // namespace
}  // namespace kestrova
