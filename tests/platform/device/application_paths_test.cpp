/*
 * Checks how the data, config and persistent folders are chosen from an explicit option,
 * environment variables and defaults, and that resource names cannot reach outside the data
 * folder. The options and the environment belong to the whole process. ScopedEnv therefore
 * restores each variable, and the tests clear the paths they set by passing an empty string.
 */
#include "platform/device/application.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/device/files.h"
#include "platform/device/resources.h"
#include "tests/platform/device/temp_folder.h"

namespace kestrova {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // A null value removes the variable for the lifetime of the object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copies the text, because the pointer from getenv may become invalid once setenv changes the
    // variable.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    // An empty optional means the variable did not exist, which is not the same as existing with
    // an empty value.
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ApplicationPaths, PersistentDataFolderOrder) {
  testing::TempFolder folder;
  // Removed for the whole test, so a value from the surrounding environment cannot decide the
  // first two blocks.
  ScopedEnv profile("KESTROVA_PROFILE_DIR", nullptr);
  Application::SetPersistentDataPath("");
  {
    ScopedEnv xdg("XDG_DATA_HOME", (folder / "xdg").c_str());
    EXPECT_EQ(Application::persistentDataPath(), folder / "xdg/kestrova");
    EXPECT_TRUE(Files::Exists(folder / "xdg/kestrova"));  // made on first use
  }
  {
    // A relative XDG path is skipped, and the choice falls through to .local/share below HOME.
    ScopedEnv xdg("XDG_DATA_HOME", "relative/is/ignored");
    ScopedEnv home("HOME", (folder / "home").c_str());
    EXPECT_EQ(Application::persistentDataPath(), folder / "home/.local/share/kestrova");
  }
  {
    ScopedEnv env("KESTROVA_PROFILE_DIR", (folder / "env").c_str());
    EXPECT_EQ(Application::persistentDataPath(), folder / "env");
    Application::SetPersistentDataPath(folder / "option");
    EXPECT_EQ(Application::persistentDataPath(), folder / "option");  // --profile beats the environment
  }
  Application::SetPersistentDataPath("");
}

TEST(ApplicationPaths, DataAndConfigFolders) {
  testing::TempFolder folder;
  {
    ScopedEnv env("KESTROVA_DATA_DIR", nullptr);
    Application::SetDataPath("");
    EXPECT_EQ(Application::dataPath(), KESTROVA_SOURCE_DATA_DIR);
  }
  {
    ScopedEnv env("KESTROVA_DATA_DIR", (folder / "data").c_str());
    EXPECT_EQ(Application::dataPath(), folder / "data");
    Application::SetDataPath(folder / "option");
    EXPECT_EQ(Application::dataPath(), folder / "option");
    Application::SetDataPath("");
  }
  {
    ScopedEnv env("KESTROVA_CONFIG_DIR", nullptr);
    ScopedEnv xdg("XDG_CONFIG_HOME", (folder / "cfg").c_str());
    EXPECT_EQ(Application::configPath(), folder / "cfg/kestrova");
  }
}

TEST(Resources, ReadsPackagedFilesAndRefusesNamesThatLeaveTheFolder) {
  testing::TempFolder folder;
  ASSERT_TRUE(Files::CreateDirectories(folder / "records"));
  ASSERT_TRUE(Files::WriteAllText(folder / "records/cars.json", "[]"));
  // This file really exists one level above the pack folder. "../secret" would find it, so a
  // refusal has to come from the check of the name.
  ASSERT_TRUE(Files::WriteAllText(folder / "secret", "no"));
  Application::SetDataPath(folder / "pack");
  ASSERT_TRUE(Files::CreateDirectories(folder / "pack/records"));
  ASSERT_TRUE(Files::WriteAllText(folder / "pack/records/cars.json", "[1]"));

  auto cars = Resources::LoadText("records/cars.json");
  ASSERT_TRUE(cars) << cars.error;
  // The copy outside the pack holds "[]", so "[1]" shows which folder was read.
  EXPECT_EQ(cars.text, "[1]");
  for (const char* name :
       {"../secret", "records/../../secret", "/etc/passwd", "", "records//cars.json", "./x", "a\\..\\b"}) {
    EXPECT_FALSE(Resources::IsSafeRelativePath(name)) << name;
    EXPECT_FALSE(Resources::LoadText(name)) << name;
  }
  // An acceptable name without a file also gives a false result.
  EXPECT_FALSE(Resources::LoadBytes("records/missing.json"));
  Application::SetDataPath("");
}

}  // namespace
}  // namespace kestrova
