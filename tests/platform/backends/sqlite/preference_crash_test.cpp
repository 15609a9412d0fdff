// A child process writes profile values in a loop and reports each completed write through a
// pipe; it is killed with SIGKILL at a random moment. Every write it reported must be there.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backends/sqlite/sqlite_preference_store.h"
#include "tests/platform/device/temp_folder.h"

namespace kestrova {
namespace {

[[noreturn]] void WriteUntilKilled(const std::string& path, int reportFd) {
  auto store = SqlitePreferenceStore::Open(path);
  if (!store) _exit(2);
  for (std::int32_t i = 0;; ++i) {
    // The shapes the profile writes: a best score, a completion flag and the points total.
    bool ok = store->SetFloat("Challenge" + std::to_string(i), 30.0f + static_cast<float>(i) / 100.0f) &&
              store->SetInt("Challenge" + std::to_string(i) + "_completed", 1) && store->SetInt("Points", i);
    if (!ok) _exit(3);
    if (write(reportFd, &i, sizeof i) != sizeof i) _exit(4);
  }
}

std::vector<std::int32_t> ReadReports(int fd) {
  std::vector<std::int32_t> reports;
  std::int32_t value;
  while (read(fd, &value, sizeof value) == sizeof value) reports.push_back(value);
  return reports;
}

TEST(PreferenceCrashSafety, EveryReportedWriteSurvivesSigkill) {
  std::random_device seed;
  std::mt19937 random(seed());
  for (int round = 0; round < 3; ++round) {
    testing::TempFolder folder;
    std::string path = folder / "prefs.sqlite";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      WriteUntilKilled(path, fds[1]);
    }
    close(fds[1]);
    // Let a random number of rounds complete, then kill it wherever it is.
    int before = std::uniform_int_distribution<int>(5, 120)(random);
    std::int32_t value;
    for (int n = 0; n < before; ++n) ASSERT_EQ(read(fds[0], &value, sizeof value), (ssize_t)sizeof value);
    usleep(std::uniform_int_distribution<int>(0, 3000)(random));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << status;
    std::vector<std::int32_t> reported = ReadReports(fds[0]);
    close(fds[0]);
    std::int32_t last = reported.empty() ? before - 1 : reported.back();

    auto store = SqlitePreferenceStore::Open(path);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->movedAsidePath().empty()) << "the killed writer left a damaged file";
    for (std::int32_t i = 0; i <= last; ++i) {
      ASSERT_EQ(store->GetFloat("Challenge" + std::to_string(i)), 30.0f + static_cast<float>(i) / 100.0f) << i;
      ASSERT_EQ(store->GetInt("Challenge" + std::to_string(i) + "_completed"), 1) << i;
    }
    // The write in flight at the kill may or may not have landed, never anything older.
    EXPECT_GE(store->GetInt("Points", -1), last);
    EXPECT_LE(store->GetInt("Points", -1), last + 1);
  }
}

}  // namespace
}  // namespace kestrova
