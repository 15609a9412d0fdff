#include <gtest/gtest.h>

#include "platform/backends/sqlite/local_cloud_store.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova::testing {
namespace {

bool Owns(const PlayerData& p, const std::string& id) {
  for (const CarPlayerValues& v : p.unlockedCars)
    if (v.carID == id) return true;
  return false;
}

// A new device: empty preference store, and the account's cloud answers only after the
// profile has loaded from the device.
TEST(ProfileCloud, ALateCloudReloadsTheProfileInsteadOfBeingOverwritten) {
  CoreOptions o;
  o.withCloud = true;
  o.cloud.delayFrames = 3;
  o.prefillCloud = [](TestCloudStore& c) {
    c.Prefill("Points", std::int64_t{450});
    c.Prefill("DRN", std::string("OWNED"));
    c.Prefill("DRN_POS", std::int64_t{2});
    c.Prefill("DRN_Circuit_Race", 88.0);
    c.Prefill("DRN_Circuit_Race_completed", std::int64_t{1});
  };
  CoreGame game(o);
  PlayerData& p = game.profile();
  EXPECT_EQ(p.totalPoints, 0);  // loaded before the cloud was ready
  ASSERT_TRUE(game.world().StepUntil([&] { return game.cloud()->IsInitialized(); }, 10));
  EXPECT_EQ(p.totalPoints, 450);
  EXPECT_TRUE(Owns(p, "DRN"));
  EXPECT_EQ(p.completedChallenges, 1);
  EXPECT_EQ(p.totalChallenges, static_cast<int>(game.records().challenges.size()));
  EXPECT_EQ(p.unlockedCars.size(), 3u);
  // The next win adds to the account's points, not to the device's zero.
  p.AddPoints(100);
  EXPECT_EQ(game.cloud()->GetLong("Points", 0), 550);
}

TEST(ProfileCloud, ProgressFollowsTheAccountToAnotherDevice) {
  TempFolder accounts;
  {
    LocalCloudStore cloud("player-one", accounts.path().string());
    CoreGame first;
    NativeServices::Install({nullptr, &first.leaderboards(), &cloud, nullptr, nullptr});
    first.Relaunch();  // the profile starts the account's initialisation
    ASSERT_TRUE(first.world().StepUntil([&] { return cloud.IsInitialized(); }, 300));
    first.profile().AddPoints(300);
    first.profile().SetString("HL5", "OWNED");
    first.profile().SetInt("HL5_POS", 3);
    cloud.Flush();
  }
  LocalCloudStore cloud("player-one", accounts.path().string());
  CoreGame second;  // a fresh preference store: another device
  NativeServices::Install({nullptr, &second.leaderboards(), &cloud, nullptr, nullptr});
  second.Relaunch();
  ASSERT_TRUE(second.world().StepUntil([&] { return cloud.IsInitialized(); }, 300));
  second.world().Step(1);
  EXPECT_EQ(second.profile().totalPoints, 300);
  EXPECT_TRUE(Owns(second.profile(), "HL5"));
}

}  // namespace
}  // namespace kestrova::testing
