/*
 * Drives the `devcode` console command through Console::Execute and watches the DevMode preference
 * it flips. The preferences live in a store made fresh in a temporary folder, installed for the
 * length of the test, so DevMode starts unset and reads as its default, 0. The code comes from the
 * settings, so the test holds no copy of it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/console_commands.h"
#include "platform/backends/sqlite/sqlite_preference_store.h"
#include "platform/console.h"
#include "platform/device.h"
#include "platform/settings.h"

namespace kestrova {
namespace {

TEST(ConsoleCommands, TheAccessCodeTogglesDeveloperModeWithoutEchoingIt) {
  std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "kestrova-devcode";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  auto store = SqlitePreferenceStore::Open((folder / "prefs.sqlite").string());
  ASSERT_NE(store, nullptr);
  ScopedPreferenceStore installed(store.get());
  Console console;
  RegisterBuiltInCommands(console, {});
  const std::string code = Settings::GetString("developerAccessCode");
  ASSERT_EQ(code.size(), 12u);

  EXPECT_EQ(console.Execute("devcode NOT-THE-CODE"), "wrong code");
  EXPECT_EQ(PlayerPrefs::GetInt("DevMode", 0), 0);
  std::string answer = console.Execute("devcode " + code);
  EXPECT_EQ(answer, "developer mode on");
  // The answer may end up on screen or in a log, so it must not contain the code.
  EXPECT_EQ(answer.find(code), std::string::npos);
  EXPECT_EQ(PlayerPrefs::GetInt("DevMode", 0), 1);
  EXPECT_EQ(console.Execute("devcode " + code), "developer mode off");
  EXPECT_EQ(PlayerPrefs::GetInt("DevMode", 0), 0);
}

}  // namespace
}  // namespace kestrova
