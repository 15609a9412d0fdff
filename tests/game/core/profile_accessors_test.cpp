/*
 * Pins down how the profile reads and writes values across two stores, the device's preferences
 * and the account's cloud. Until the cloud is ready just the device store counts; after that,
 * writes go to both and reads try the cloud first. Tests that need both stores call WaitForCloud
 * early, and where the source of an answer matters they seed a store directly, past the profile.
 */
#include <gtest/gtest.h>

#include <map>

#include "tests/game/core/core_fixture.h"

namespace kestrova::testing {
namespace {

CoreOptions ReadyCloud() {
  CoreOptions o;
  o.withCloud = true;
  o.cloud.delayFrames = 1;
  return o;
}

// The cloud reports ready one frame after the profile starts it.
void WaitForCloud(CoreGame& game) {
  // The assertion needs a void function and, on failure, leaves just this helper, not the calling
  // test.
  ASSERT_TRUE(game.world().StepUntil([&] { return game.cloud()->IsInitialized(); }, 10));
}

TEST(ProfileAccessors, WithoutCloudOnlyTheDeviceStoreIsUsed) {
  CoreOptions o;
  o.withCloud = true;
  o.cloud.delayFrames = 0;  // never initialised
  CoreGame game(o);
  PlayerData& p = game.profile();
  p.SetInt("Points", 40);
  p.SetString("Name", "Ana");
  EXPECT_EQ(game.prefs().GetInt("Points", 0), 40);
  EXPECT_EQ(p.GetInt("Points", 0), 40);
  EXPECT_EQ(p.GetString("Name", ""), "Ana");
  EXPECT_FALSE(game.cloud()->HasKey("Points"));
  EXPECT_FALSE(game.cloud()->HasKey("Name"));
}

TEST(ProfileAccessors, AValueTheAccountHoldsWinsWhateverItIs) {
  CoreGame game(ReadyCloud());
  WaitForCloud(game);
  TestCloudStore& cloud = *game.cloud();
  PreferenceStore& device = game.prefs();
  PlayerData& p = game.profile();

  // The two stores get different numbers, 5 and 3, so the answer shows its source.
  cloud.SetLong("I.cloud", 5);
  device.SetInt("I.cloud", 3);
  EXPECT_EQ(p.GetInt("I.cloud", 0), 5);
  // A value equal to the caller's default, or a zero, is a value the player set.
  cloud.SetLong("I.default", -1);
  device.SetInt("I.default", 7);
  // If a match with the default were taken for a missing key, this would give the device's 7.
  EXPECT_EQ(p.GetInt("I.default", -1), -1);
  cloud.SetDouble("F.zero", 0.0);
  device.SetFloat("F.zero", 1.5f);
  EXPECT_FLOAT_EQ(p.GetFloat("F.zero", 1), 0.0f);
  cloud.SetDouble("F.cloud", 2.5);
  EXPECT_FLOAT_EQ(p.GetFloat("F.cloud", 0), 2.5f);
  // Only the low 32 bits of the cloud's 64-bit integer count.
  cloud.SetLong("I.wide", (std::int64_t{1} << 32) + 7);
  EXPECT_EQ(p.GetInt("I.wide", 0), 7);
  // A key of another type in the account answers the device's value.
  cloud.SetString("I.text", "x");
  device.SetInt("I.text", 4);
  EXPECT_EQ(p.GetInt("I.text", 0), 4);

  cloud.SetString("S.cloud", "OWNED");
  EXPECT_EQ(p.GetString("S.cloud", ""), "OWNED");
  EXPECT_TRUE(game.world().log().Contains("Loading from cloud : S.cloud / OWNED"));
  // Strings differ from numbers here: an empty one in the cloud counts as no value, and the
  // device's text is used.
  cloud.SetString("S.empty", "");
  device.SetString("S.empty", "fr");
  EXPECT_EQ(p.GetString("S.empty", ""), "fr");
}

TEST(ProfileAccessors, ReadsNeverWriteSoNeverChosenMarkersStay) {
  CoreGame game(ReadyCloud());
  WaitForCloud(game);
  TestCloudStore& cloud = *game.cloud();
  PreferenceStore& device = game.prefs();
  PlayerData& p = game.profile();
  auto before = cloud.values().size();

  // The first-race controls choice and the privacy question ask while these are unset.
  for (int read = 0; read < 2; ++read) {
    EXPECT_EQ(p.GetInt("ControlMode", -1), -1);
    EXPECT_EQ(p.GetInt("leaderboardPrivacy", 2), 2);
    EXPECT_FLOAT_EQ(p.GetFloat("F.none", 4), 4.0f);
    EXPECT_EQ(p.GetString("S.none", "dflt"), "dflt");
  }
  // A device-only value is answered but not copied up.
  device.SetInt("I.device", 9);
  EXPECT_EQ(p.GetInt("I.device", 0), 9);
  EXPECT_EQ(cloud.values().size(), before);
  EXPECT_FALSE(device.HasKey("ControlMode"));
}

TEST(ProfileAccessors, AZeroSetOnOneDeviceIsZeroOnTheNext) {
  // Declared outside both games, because it carries the first device's cloud contents on after
  // that game and its cloud store are gone.
  std::map<std::string, TestCloudStore::Value> account;
  {
    CoreGame first(ReadyCloud());
    WaitForCloud(first);
    first.profile().SetBrakeAssist(0);
    first.profile().SetFloat("SfxVolume", 0);
    account = first.cloud()->values();
  }
  CoreOptions o = ReadyCloud();
  o.prefillCloud = [&account](TestCloudStore& c) {
    for (const auto& [key, value] : account) c.Prefill(key, value);
  };
  CoreGame second(o);  // a fresh device store
  WaitForCloud(second);
  // The defaults 0.8 and 1 differ from the stored zero, and the new device was given neither key,
  // so a 0 has to come from the account.
  EXPECT_FLOAT_EQ(second.profile().GetFloat("BrakeAssist", 0.8f), 0.0f);
  EXPECT_FLOAT_EQ(second.profile().GetFloat("SfxVolume", 1), 0.0f);
}

TEST(ProfileAccessors, WritesGoToBothStoresOnceTheCloudIsReady) {
  CoreGame game(ReadyCloud());
  WaitForCloud(game);
  PlayerData& p = game.profile();
  p.SetInt("Points", 250);
  // 0.25 is exact in binary, so widening the float to the cloud's double changes nothing and the
  // strict comparison holds.
  p.SetFloat("MusicVolume", 0.25f);
  p.SetString("Q58", "OWNED");
  EXPECT_EQ(game.cloud()->GetLong("Points", 0), 250);
  EXPECT_DOUBLE_EQ(game.cloud()->GetDouble("MusicVolume", 0), 0.25);
  EXPECT_EQ(game.cloud()->GetString("Q58", ""), "OWNED");
  EXPECT_EQ(game.prefs().GetInt("Points", 0), 250);
  EXPECT_FLOAT_EQ(game.prefs().GetFloat("MusicVolume", 0), 0.25f);
  EXPECT_EQ(game.prefs().GetString("Q58", ""), "OWNED");
}

TEST(ProfileAccessors, HasKeyAnswersOnlyForStrings) {
  CoreGame game;
  PlayerData& p = game.profile();
  p.SetInt("AsInt", 1);
  p.SetString("AsText", "x");
  p.SetString("Empty", "");
  // An integer entry and an empty string both count as absent, so a false answer does not prove
  // that the key was never written.
  EXPECT_FALSE(p.HasKey("AsInt"));
  EXPECT_TRUE(p.HasKey("AsText"));
  EXPECT_FALSE(p.HasKey("Empty"));
}

TEST(ProfileAccessors, CloudReadinessIsLogged) {
  {
    CoreGame game(ReadyCloud());
    WaitForCloud(game);
    EXPECT_TRUE(game.world().log().Contains("Successfully synchronised in-memory keys and values."));
  }
  CoreOptions failing = ReadyCloud();
  failing.cloud.fail = true;
  CoreGame game(failing);
  // A fixed three frames outlast the one-frame delay, after which this cloud reports its failure.
  game.world().Step(3);
  EXPECT_TRUE(game.world().log().Contains("Failed to synchronise in-memory keys and values."));
  // A failed cloud leaves the profile on the device store alone.
  game.profile().SetInt("Points", 5);
  EXPECT_FALSE(game.cloud()->HasKey("Points"));
}

TEST(ProfileAccessors, ResetDataForgetsBothStores) {
  CoreGame game(ReadyCloud());
  WaitForCloud(game);
  game.profile().SetInt("Points", 300);
  game.profile().ResetData();
  EXPECT_FALSE(game.cloud()->HasKey("Points"));
  // Reading back the default of -1 shows that the key is gone and not merely set to 0.
  EXPECT_EQ(game.prefs().GetInt("Points", -1), -1);
}

}  // namespace
}  // namespace kestrova::testing
