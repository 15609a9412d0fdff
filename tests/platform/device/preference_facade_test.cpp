/*
 * Checks that the static PlayerPrefs calls go to whichever store is currently installed.
 * ScopedPreferenceStore installs one for a block and brings back the previous one at its end.
 */
#include <gtest/gtest.h>

#include "platform/backends/sqlite/sqlite_preference_store.h"
#include "platform/device/preference_store.h"
#include "platform/log.h"
#include "tests/platform/device/temp_folder.h"

namespace kestrova {
namespace {

TEST(PlayerPrefs, WithoutAStoreReadsAnswerDefaultsAndWritesFail) {
  // Installs no store at all: reads must answer the caller's default, and a write must return
  // false and log its key.
  ScopedPreferenceStore none(nullptr);
  LogCapture log;
  EXPECT_EQ(PlayerPrefs::GetInt("DevMode", 0), 0);
  EXPECT_EQ(PlayerPrefs::GetString("PrivacyOK", "false"), "false");
  EXPECT_FALSE(PlayerPrefs::HasKey("DevMode"));
  EXPECT_FALSE(PlayerPrefs::SetInt("DevMode", 1));
  EXPECT_TRUE(log.Contains("\"DevMode\" was not stored"));
}

TEST(PlayerPrefs, GoesToTheInstalledStoreAndPutsThePreviousBack) {
  testing::TempFolder folder;
  auto outer = SqlitePreferenceStore::Open(folder / "outer.sqlite");
  auto inner = SqlitePreferenceStore::Open(folder / "inner.sqlite");
  // The stores are declared before the scopes that install them, so they are destroyed later and
  // stay valid while installed.
  ScopedPreferenceStore installOuter(outer.get());
  {
    ScopedPreferenceStore installInner(inner.get());
    EXPECT_TRUE(PlayerPrefs::SetString("InitialScanDone", "true"));
    EXPECT_TRUE(PlayerPrefs::SetFloat("BrakeAssist", 0.8f));
  }
  EXPECT_EQ(PlayerPrefs::store(), outer.get());
  // This reads the outer store; the two values were written only to the inner one.
  EXPECT_FALSE(PlayerPrefs::HasKey("InitialScanDone"));
  EXPECT_EQ(inner->GetString("InitialScanDone"), "true");
  EXPECT_EQ(inner->GetFloat("BrakeAssist"), 0.8f);
  EXPECT_TRUE(PlayerPrefs::SetInt("FirstLoad", 1));
  EXPECT_TRUE(PlayerPrefs::DeleteKey("FirstLoad"));
  EXPECT_TRUE(PlayerPrefs::DeleteAll());
  EXPECT_TRUE(PlayerPrefs::Save());
}

}  // namespace
}  // namespace kestrova
