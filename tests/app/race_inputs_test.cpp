// The scratch copy a --no-save race plays in: its own folder while it runs, gone after it, and
// the copies of runs that were killed before they could remove theirs are removed too.
#include "app/race_inputs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace kestrova {
namespace {

namespace fs = std::filesystem;

TEST(ScratchFolder, TheCopiesOfKilledRunsAreRemovedAndRunningOnesKept) {
  const fs::path temp = fs::path(::testing::TempDir()) / ("kestrova-scratch-" + std::to_string(::getpid()));
  fs::remove_all(temp);
  fs::create_directories(temp);
  const char* previous = std::getenv("TMPDIR");
  const std::string saved = previous ? previous : "";
  ::setenv("TMPDIR", temp.c_str(), 1);

  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const fs::path killed = temp / ("kestrova-run-" + std::to_string(gone) + "-42");
  const fs::path running = temp / ("kestrova-run-" + std::to_string(::getppid()) + "-7");
  const fs::path older = temp / "kestrova-run-123456789";  // named before the pid was in it: unknown owner
  for (const fs::path& p : {killed, running, older}) fs::create_directories(p / "profile");
  {
    ScratchFolder scratch("");
    EXPECT_TRUE(fs::is_directory(scratch.path()));
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(older));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(temp), fs::directory_iterator()), 2) << "its own copy is gone";

  if (previous)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  fs::remove_all(temp);
}

}  // namespace
}  // namespace kestrova
