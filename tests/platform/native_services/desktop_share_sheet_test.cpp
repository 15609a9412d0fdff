/*
 * Saves shared pictures and texts as files in a folder and checks names, contents and failures.
 * Save does the work directly and reports failure with an empty path and an error text; Share on a
 * sheet object hands the outcome to a callback, which arrives while the world is stepped. A
 * temporary Folder holds what a test writes and removes it at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/native_services/desktop_share_sheet.h"
#include "platform/rendering/image.h"
#include "platform/threads/main_thread.h"
#include "tests/support/test_world.h"

namespace kestrova::testing {
namespace {

namespace fs = std::filesystem;

// The name is random so that runs do not meet in one folder, and the destructor removes the whole
// tree even when an ASSERT leaves the test early.
struct Folder {
  fs::path path = fs::temp_directory_path() / ("kestrova-share-" + std::to_string(std::random_device{}()));
  Folder() { fs::create_directories(path); }
  ~Folder() { fs::remove_all(path); }
};

// A file that cannot be opened reads as an empty string, so a comparison with expected text also
// catches a missing file.
std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path Picture(const Folder& folder) {
  Image image;
  image.width = image.height = 4;
  // 4 x 4 pixels of four bytes make 64.
  image.rgba.assign(64, 200);
  fs::path path = folder.path / "shot.png";
  EXPECT_TRUE(WritePng(path.string(), image));
  return path;
}

TEST(DesktopShareSheet, SavesThePictureAndTheTextSideBySideWithoutOverwriting) {
  Folder folder;
  ShareContent content;
  content.text = "Look at my garage";
  content.url = "https://store.example/k";
  content.imagePath = Picture(folder).string();
  DesktopShareOptions options{.folder = (folder.path / "Kestrova").string(), .openFolder = false, .baseName = "Garage"};
  std::string error;
  std::string first = DesktopShareSheet::Save(content, options, error);
  ASSERT_EQ(first, (folder.path / "Kestrova" / "Garage.png").string()) << error;
  EXPECT_FALSE(ReadPng(first).empty());
  EXPECT_EQ(Read(folder.path / "Kestrova" / "Garage.txt"), "Look at my garage\nhttps://store.example/k\n");
  // The first pair still takes up the name, so the same save moves on to "Garage (2)".
  std::string second = DesktopShareSheet::Save(content, options, error);
  EXPECT_EQ(second, (folder.path / "Kestrova" / "Garage (2).png").string());
  EXPECT_TRUE(fs::exists(first));
}

TEST(DesktopShareSheet, ReportsFailureWhenNothingCouldBeSaved) {
  Folder folder;
  // A plain file by this name makes it impossible to create a folder beneath it.
  std::ofstream(folder.path / "file") << "x";
  struct Case {
    std::string folder, image;
  };
  const Case cases[] = {
      {(folder.path / "file" / "Kestrova").string(), ""},                     // the folder cannot be made
      {(folder.path / "out").string(), (folder.path / "gone.png").string()},  // the picture is missing
  };
  for (const Case& c : cases) {
    std::string error;
    ShareContent content;
    content.imagePath = c.image;
    EXPECT_EQ(DesktopShareSheet::Save(content, {.folder = c.folder, .openFolder = false, .baseName = ""}, error), "")
        << c.folder;
    EXPECT_FALSE(error.empty());
  }
  // Through the sheet, the completion says so on the main thread.
  TestWorld world;
  DesktopShareSheet sheet({.folder = cases[1].folder, .openFolder = false, .baseName = ""});
  std::optional<ShareResult> result;
  ShareContent missing;
  missing.imagePath = cases[1].image;
  sheet.Share(missing, [&](ShareResult r) { result = r; });
  ASSERT_TRUE(world.StepUntil([&] { return result.has_value(); }, 200));
  EXPECT_EQ(*result, ShareResult::Failed);
  EXPECT_TRUE(world.log().Contains("Sharing failed"));

  // The earlier Failed would otherwise satisfy the wait at once, before the second share had
  // answered.
  result.reset();
  DesktopShareSheet good({.folder = (folder.path / "good").string(), .openFolder = false, .baseName = ""});
  ShareContent picture;
  picture.imagePath = Picture(folder).string();
  good.Share(picture, [&](ShareResult r) { result = r; });
  ASSERT_TRUE(world.StepUntil([&] { return result.has_value(); }, 200));
  EXPECT_EQ(*result, ShareResult::Shared);
}

TEST(DesktopShareSheet, PicturesFolderEndsInKestrova) {
  EXPECT_EQ(fs::path(SharedPicturesFolder()).filename(), "Kestrova");
}

}  // namespace
}  // namespace kestrova::testing
