/*
 * Checks when a simulated cloud store reports that it is ready, and what it then answers. The
 * options hold a failure flag and a number of frames; TestWorld steps the frames, and a listener
 * added before Initialize collects the reports.
 */
#include "platform/backends/testing/test_cloud_store.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace kestrova::testing {
namespace {

TEST(TestCloudStore, ReportsAfterTheChosenNumberOfFrames) {
  TestWorld world;
  TestCloudStore store(TestCloudOptions{false, 3});
  std::vector<bool> reports;
  store.AddReadyListener([&](bool ok) { reports.push_back(ok); });
  store.Initialize();
  // Two of the three frames pass without a report; the next one completes the count.
  world.Step(2);
  EXPECT_FALSE(store.IsInitialized());
  world.Step(1);
  EXPECT_TRUE(store.IsInitialized());
  EXPECT_EQ(reports, std::vector<bool>{true});
}

TEST(TestCloudStore, AFailingStoreReportsFailureAndStaysUninitialised) {
  TestWorld world;
  TestCloudStore store(TestCloudOptions{true, 1});
  std::vector<bool> reports;
  store.AddReadyListener([&](bool ok) { reports.push_back(ok); });
  store.Initialize();
  // Steps one frame past the delay, so a second report would show up in the list.
  world.Step(2);
  EXPECT_FALSE(store.IsInitialized());
  EXPECT_EQ(reports, std::vector<bool>{false});
}

TEST(TestCloudStore, ManualCompletionAndPrefilledValues) {
  TestWorld world;
  // Zero frames means no countdown: five steps change nothing until Complete is called.
  TestCloudStore store(TestCloudOptions{false, 0});
  store.Prefill("Points", std::int64_t{120});
  store.Prefill("Q17", std::string("OWNED"));
  store.Initialize();
  world.Step(5);
  EXPECT_FALSE(store.IsInitialized());
  store.Complete();
  EXPECT_TRUE(store.IsInitialized());
  EXPECT_EQ(store.GetLong("Points"), 120);
  EXPECT_EQ(store.GetString("Q17"), "OWNED");
  // The key holds a string, so a read as double gives the default.
  EXPECT_EQ(store.GetDouble("Q17", 1.5), 1.5);
}

TEST(TestCloudStore, AStoreDestroyedBeforeItsReportIsLeftAlone) {
  TestWorld world;
  {
    TestCloudStore store(TestCloudOptions{false, 2});
    store.Initialize();
  }
  world.Step(3);  // the pending countdown must not touch the destroyed store (ASan watches)
}

}  // namespace
}  // namespace kestrova::testing
