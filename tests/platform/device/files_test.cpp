/*
 * Checks whole-file reads and writes, appending and path joining on a real temporary folder.
 * Failures are expected as results that convert to false and carry an error text, not as
 * exceptions. The folder is listed to show that replacing a file leaves nothing extra behind.
 */
#include "platform/device/files.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/platform/device/temp_folder.h"

namespace kestrova {
namespace {

// Sorts the names because directory_iterator gives them in no specified order.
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
  // The zero bytes at the start and end would be lost if the length were taken from a terminator.
  std::vector<std::uint8_t> bytes = {0, 1, 2, 255, 0};
  ASSERT_TRUE(Files::WriteAllBytes(folder / "raw.bin", bytes));
  EXPECT_EQ(Files::ReadAllBytes(folder / "raw.bin").bytes, bytes);
  ASSERT_TRUE(Files::WriteAllText(folder / "empty", ""));
  auto empty = Files::ReadAllText(folder / "empty");
  // An empty file is a successful read; only ok tells it apart from a failed one.
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.text, "");
  // The exact list fails on any leftover temporary file. Capital G sorts before the small letters.
  EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"GhostTimers.txt", "empty", "raw.bin"}));
}

TEST(Files, FailuresComeBackAsResults) {
  testing::TempFolder folder;
  auto write = Files::WriteAllText(folder / "missing/folder/file.txt", "x");
  // Missing parent folders are not created by a write, and the error names the path.
  EXPECT_FALSE(write);
  EXPECT_NE(write.error.find("missing/folder"), std::string::npos);
  auto read = Files::ReadAllText(folder / "absent.txt");
  EXPECT_FALSE(read);
  EXPECT_NE(read.error.find("absent.txt"), std::string::npos);
  EXPECT_FALSE(Files::ReadAllBytes(folder.path()));  // a folder is not a file
  // A write that fails leaves the old content in place.
  ASSERT_TRUE(Files::WriteAllText(folder / "kept", "old"));
  std::filesystem::create_directory(folder / "kept.dir");
  // The target is a folder, so it cannot be replaced by a file; the neighbouring "kept" must stay
  // untouched.
  EXPECT_FALSE(Files::WriteAllText(folder / "kept.dir", "new"));
  EXPECT_EQ(Files::ReadAllText(folder / "kept").text, "old");
}

TEST(Files, AppendAddsChunksInOrder) {
  testing::TempFolder folder;
  // The first append creates the file.
  ASSERT_TRUE(Files::AppendText(folder / "log", "a\n"));
  ASSERT_TRUE(Files::AppendText(folder / "log", "b\n"));
  EXPECT_EQ(Files::ReadAllText(folder / "log").text, "a\nb\n");
  EXPECT_EQ(Files::Join("dir/", "x"), "dir/x");
  EXPECT_EQ(Files::Join("dir", "x"), "dir/x");
}

}  // namespace
}  // namespace kestrova
