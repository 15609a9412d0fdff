/*
 * Exercises the file helpers on a real file system: whole-file writes and reads, appends, path
 * joining and the removal of temporaries whose writer is dead. Failures are expected as results
 * that convert to false and carry an error text, so the tests look for telling words in that text.
 * Each test works in its own temporary folder, and Names lists a folder's entries to show exactly
 * what was left behind.
 */
#include "platform/device/files.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/platform/device/temp_folder.h"

namespace kestrova {
namespace {

// Sorted because directory_iterator promises no order. It does not descend, so a subfolder shows
// up only as its own name.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Files, AtomicWritesReplaceTheFileAndLeaveNoTemporaries) {
  testing::TempFolder folder;
  std::string path = folder / "GhostTimers.txt";
  ASSERT_TRUE(Files::WriteAllText(path, "first"));
  ASSERT_TRUE(Files::WriteAllText(path, "second, longer"));
  EXPECT_EQ(Files::ReadAllText(path).text, "second, longer");
  // The zero bytes at the start and the end would be lost if the content were handled as a C
  // string.
  std::vector<std::uint8_t> bytes = {0, 1, 2, 255, 0};
  ASSERT_TRUE(Files::WriteAllBytes(folder / "raw.bin", bytes));
  EXPECT_EQ(Files::ReadAllBytes(folder / "raw.bin").bytes, bytes);
  ASSERT_TRUE(Files::WriteAllText(folder / "empty", ""));
  // An empty file is a successful read with empty text; ok tells it apart from a failure.
  auto empty = Files::ReadAllText(folder / "empty");
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.text, "");
  // Sorting is by byte value, so the capital G comes before the lowercase names.
  EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"GhostTimers.txt", "empty", "raw.bin"}));
}

TEST(Files, FailuresComeBackAsResults) {
  testing::TempFolder folder;
  auto write = Files::WriteAllText(folder / "missing/folder/file.txt", "x");
  EXPECT_FALSE(write);
  EXPECT_NE(write.error.find("missing/folder"), std::string::npos);
  auto read = Files::ReadAllText(folder / "absent.txt");
  EXPECT_FALSE(read);
  EXPECT_NE(read.error.find("absent.txt"), std::string::npos);
  EXPECT_FALSE(Files::ReadAllBytes(folder.path()));  // a folder is not a file
  // A write that fails leaves the old content in place.
  ASSERT_TRUE(Files::WriteAllText(folder / "kept", "old"));
  std::filesystem::create_directory(folder / "kept.dir");
  EXPECT_FALSE(Files::WriteAllText(folder / "kept.dir", "new"));
  EXPECT_EQ(Files::ReadAllText(folder / "kept").text, "old");
}

// What the player's folder may hold in a file's place is refused at once: an endless device
// would be read until memory ran out, a FIFO would hang the start.
TEST(Files, OnlyRegularFilesUpToTheCapAreRead) {
  testing::TempFolder folder;
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_TRUE(Files::WriteAllText(folder / "big", std::string(2000, 'x')));
  // The why field is a piece of the expected error, so each path must be refused for its own
  // reason and not by some other failure.
  const struct {
    std::string path;
    std::size_t cap;
    const char* why;
  } cases[] = {
      {"/dev/zero", Files::kMaxReadBytes, "not a regular file"},
      {fifo, Files::kMaxReadBytes, "not a regular file"},
      {folder.path(), Files::kMaxReadBytes, "folder"},
      {folder / "big", 1000, "more than the 1000"},
  };
  for (const auto& c : cases) {
    auto read = Files::ReadAllText(c.path, c.cap);
    EXPECT_FALSE(read) << c.path;
    EXPECT_NE(read.error.find(c.why), std::string::npos) << read.error;
  }
  // The cap is inclusive: the 2000 bytes pass with a cap of 2000, while the same file was refused
  // at 1000.
  EXPECT_TRUE(Files::ReadAllText(folder / "big", 2000));
}

TEST(Files, TemporariesOfKilledWritersAreRemovedAndOthersKept) {
  testing::TempFolder folder;
  // A child that exits at once and is then waited for leaves the id of a process that is gone.
  // Without the wait it would remain a zombie and still hold that id.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), alive = std::to_string(::getppid());
  std::filesystem::create_directory(folder / "scan");
  // A temporary's name is its target's name, then .tmp-, a process id and a number. The first two
  // carry the dead id, one of them in a subfolder, hence the count of 2. The third belongs to the
  // running parent process, and notes.tmp-draft has no id at all, so both must stay.
  for (const std::string& name :
       {"prefs.json.tmp-" + dead + "-0", "scan/db.dat.tmp-" + dead + "-12", "ghost.txt.tmp-" + alive + "-1",
        std::string("notes.tmp-draft"), std::string("prefs.json")})
    ASSERT_TRUE(Files::WriteAllText(folder / name, "x"));
  EXPECT_EQ(Files::RemoveStaleTemporaries(folder.path()), 2);
  EXPECT_EQ(Names(folder.path()),
            (std::vector<std::string>{"ghost.txt.tmp-" + alive + "-1", "notes.tmp-draft", "prefs.json", "scan"}));
  EXPECT_TRUE(Names(folder / "scan").empty());
}

TEST(Files, AppendAddsChunksInOrder) {
  testing::TempFolder folder;
  // The first append also has to create the file.
  ASSERT_TRUE(Files::AppendText(folder / "log", "a\n"));
  ASSERT_TRUE(Files::AppendText(folder / "log", "b\n"));
  EXPECT_EQ(Files::ReadAllText(folder / "log").text, "a\nb\n");
  EXPECT_EQ(Files::Join("dir/", "x"), "dir/x");
  EXPECT_EQ(Files::Join("dir", "x"), "dir/x");
}

}  // namespace
}  // namespace kestrova
