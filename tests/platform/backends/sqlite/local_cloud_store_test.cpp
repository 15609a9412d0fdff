/*
 * Checks a key-value store that keeps each account in a database file of its own inside a given
 * folder. Loading ends on a later frame and is reported to listeners, so the tests step a world
 * until the answer comes. To prove that values reached the disk, they open a second store on the
 * same folder, often after an inner block has destroyed the first.
 */
#include "platform/backends/sqlite/local_cloud_store.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/device/files.h"
#include "tests/platform/device/temp_folder.h"
#include "tests/support/test_world.h"

namespace kestrova {
namespace {

using testing::TempFolder;
using testing::TestWorld;

// Initialises the store and steps frames until its readiness arrives; returns the outcome.
std::optional<bool> InitializeAndWait(TestWorld& world, LocalCloudStore& store) {
  // Empty means no answer within the 300 frames, which callers can tell apart from a reported
  // failure.
  std::optional<bool> outcome;
  // Registered before Initialize, so the report cannot be missed.
  int id = store.AddReadyListener([&](bool success) { outcome = success; });
  store.Initialize();
  world.StepUntil([&] { return outcome.has_value(); }, 300);
  // The listener refers to a local variable, so it must not outlive this call.
  store.RemoveReadyListener(id);
  return outcome;
}

TEST(LocalCloudStore, ReadinessArrivesOnALaterFrameAndValuesPersist) {
  TestWorld world;
  TempFolder folder;
  {
    LocalCloudStore store("player-1", folder.path());
    bool heard = false;
    store.AddReadyListener([&](bool) { heard = true; });
    store.Initialize();
    EXPECT_FALSE(store.IsInitialized());
    EXPECT_FALSE(heard);  // never reported inside Initialize
    world.StepUntil([&] { return heard; }, 300);
    ASSERT_TRUE(store.IsInitialized());
    // Nothing flushes here: the values have to be in the file once the store is destroyed at the
    // end of the block.
    store.SetString("Q17", "OWNED");
    // Two to the power of 40 does not fit in 32 bits, so a narrower column or conversion would
    // show.
    store.SetLong("Points", 1LL << 40);
    store.SetDouble("Race_Circuit_A", 65.25);
  }
  LocalCloudStore again("player-1", folder.path());
  ASSERT_EQ(InitializeAndWait(world, again), true);
  EXPECT_EQ(again.GetString("Q17"), "OWNED");
  EXPECT_EQ(again.GetLong("Points"), 1LL << 40);
  EXPECT_EQ(again.GetDouble("Race_Circuit_A"), 65.25);
  EXPECT_EQ(again.GetLong("Q17", -5), -5);  // another type answers the default
  EXPECT_FALSE(again.HasKey("absent"));

  LocalCloudStore otherAccount("player-2", folder.path());
  ASSERT_EQ(InitializeAndWait(world, otherAccount), true);
  EXPECT_FALSE(otherAccount.HasKey("Q17"));
}

TEST(LocalCloudStore, WritesMadeWhileLoadingAreKeptOverTheFile) {
  TestWorld world;
  TempFolder folder;
  {
    LocalCloudStore store("p", folder.path());
    ASSERT_EQ(InitializeAndWait(world, store), true);
    store.SetLong("Points", 10);
    store.SetLong("ControlMode", 2);
  }
  LocalCloudStore store("p", folder.path());
  bool ready = false;
  store.AddReadyListener([&](bool) { ready = true; });
  store.Initialize();
  // Written after loading was started but before any frame has run. The file still says 10, and
  // the newer 25 must win.
  store.SetLong("Points", 25);
  world.StepUntil([&] { return ready; }, 300);
  EXPECT_EQ(store.GetLong("Points"), 25);
  // Only the key written meanwhile is kept over the file; the others still come from it.
  EXPECT_EQ(store.GetLong("ControlMode"), 2);
  store.Flush();
  // The first store is still alive, so it is Flush and not destruction that put 25 into the file.
  LocalCloudStore reread("p", folder.path());
  ASSERT_EQ(InitializeAndWait(world, reread), true);
  EXPECT_EQ(reread.GetLong("Points"), 25);
}

TEST(LocalCloudStore, DeleteAllEmptiesTheAccount) {
  TestWorld world;
  TempFolder folder;
  {
    LocalCloudStore store("p", folder.path());
    ASSERT_EQ(InitializeAndWait(world, store), true);
    store.SetString("a", "1");
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("a"));
  }
  LocalCloudStore store("p", folder.path());
  ASSERT_EQ(InitializeAndWait(world, store), true);
  // A new store finds nothing, so the deletion reached the file and not only memory.
  EXPECT_FALSE(store.HasKey("a"));
}

TEST(LocalCloudStore, AccountIdsNeverLeaveTheFolder) {
  EXPECT_EQ(LocalCloudStore::FileNameFor("ab_C-9"), "cloud-ab_C-9.sqlite");
  // Dots and slashes become %2e and %2f, which leaves no path separator in the name; letters,
  // digits, underscore and hyphen stay as they are.
  EXPECT_EQ(LocalCloudStore::FileNameFor("../../etc/x"), "cloud-%2e%2e%2f%2e%2e%2fetc%2fx.sqlite");
  // Replacing odd characters with an underscore would give these two accounts the same file.
  EXPECT_NE(LocalCloudStore::FileNameFor("a/b"), LocalCloudStore::FileNameFor("a_b"));
}

TEST(LocalCloudStore, ADamagedFileIsMovedAsideAndTheAccountStartsEmpty) {
  TestWorld world;
  TempFolder folder;
  std::string path = folder / LocalCloudStore::FileNameFor("p");
  std::ofstream(path) << "this is not a database, it is a shopping list";
  LocalCloudStore store("p", folder.path());
  // Damage is not reported as a failure: the store becomes ready with a new, empty file.
  ASSERT_EQ(InitializeAndWait(world, store), true);
  EXPECT_TRUE(world.log().Contains("damaged"));
  int asides = 0;
  // Exactly one renamed copy must remain, so the damaged data is kept rather than deleted.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    asides += entry.path().filename().string().find(".corrupt-") != std::string::npos;
  EXPECT_EQ(asides, 1);
  store.SetString("a", "b");
  store.Flush();
  EXPECT_EQ(store.GetString("a"), "b");
}

TEST(LocalCloudStore, AnUnusableFolderReportsFailureAndStaysUninitialised) {
  TestWorld world;
  TempFolder folder;
  std::ofstream(folder / "blocker") << "x";
  // The folder given is really a regular file, so no database can be created inside it.
  LocalCloudStore store("p", folder / "blocker");
  // The expected value is a reported false; running out of frames would give an empty result and
  // fail here.
  EXPECT_EQ(InitializeAndWait(world, store), false);
  EXPECT_FALSE(store.IsInitialized());
}

}  // namespace
}  // namespace kestrova
