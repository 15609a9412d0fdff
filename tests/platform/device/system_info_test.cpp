/*
 * Checks how the system's language, a lasting device identifier and the model and system names are
 * obtained. The language tests feed locale strings directly and then through environment
 * variables. The identifier tests point the application's persistent data path at a temporary
 * folder, because the identifier lives there in a file named device_id. They clear that path at
 * the end, since it is shared by the whole process and the folder is about to be deleted.
 */
#include "platform/device/system_info.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/device/application.h"
#include "platform/device/files.h"
#include "tests/platform/device/temp_folder.h"

namespace kestrova {
namespace {

TEST(SystemInfo, LanguageFromLocale) {
  struct Case {
    const char* locale;
    SystemLanguage language;
  };
  // The language code counts as a whole and in either case, without its region, encoding or
  // modifier. So FR_fr is French, but fry_NL is not, although it starts with fr.
  for (const Case& c : {Case{"fr_BE.UTF-8", SystemLanguage::French}, Case{"nl_NL", SystemLanguage::Dutch},
                        Case{"nl", SystemLanguage::Dutch}, Case{"en_US.UTF-8", SystemLanguage::English},
                        Case{"de_DE@euro", SystemLanguage::German}, Case{"FR_fr", SystemLanguage::French},
                        Case{"C", SystemLanguage::Unknown}, Case{"POSIX", SystemLanguage::Unknown},
                        Case{"C.UTF-8", SystemLanguage::Unknown}, Case{"", SystemLanguage::Unknown},
                        Case{"fry_NL", SystemLanguage::Unknown}})
    EXPECT_EQ(SystemInfo::LanguageFromLocale(c.locale), c.language) << c.locale;
}

TEST(SystemInfo, LocaleVariablesInTheirOrder) {
  // A null argument removes the variable, while "" sets it to an empty value; the two are
  // different states that must give the same answer.
  auto set = [](const char* all, const char* messages, const char* lang) {
    for (auto [name, value] : {std::pair{"LC_ALL", all}, std::pair{"LC_MESSAGES", messages}, std::pair{"LANG", lang}})
      value ? setenv(name, value, 1) : unsetenv(name);
  };
  set("nl_BE.UTF-8", "fr_FR", "en_GB");
  EXPECT_EQ(SystemInfo::systemLanguage(), SystemLanguage::Dutch);
  set("", "fr_FR", "en_GB");  // an empty variable counts as unset
  EXPECT_EQ(SystemInfo::systemLanguage(), SystemLanguage::French);
  set(nullptr, nullptr, "en_GB");
  EXPECT_EQ(SystemInfo::systemLanguage(), SystemLanguage::English);
  set(nullptr, nullptr, nullptr);
  EXPECT_EQ(SystemInfo::systemLanguage(), SystemLanguage::Unknown);
  EXPECT_STREQ(ToString(SystemLanguage::Dutch), "Dutch");
}

TEST(SystemInfo, TheDeviceIdentifierIsMadeOnceAndKept) {
  testing::TempFolder folder;
  Application::SetPersistentDataPath(folder.path());
  std::string first = SystemInfo::deviceUniqueIdentifier();
  EXPECT_EQ(first.size(), 32u);
  // Asking again must return the stored value, not make a new one. The file holds the 32
  // characters and a newline.
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), first);
  EXPECT_EQ(Files::ReadAllText(folder / "device_id").text, first + "\n");

  ASSERT_TRUE(Files::WriteAllText(folder / "device_id", "not-an-id"));  // damaged, nothing names it: replaced once
  std::string second = SystemInfo::deviceUniqueIdentifier();
  EXPECT_NE(second, first);
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), second);

  testing::TempFolder other;
  Application::SetPersistentDataPath(other.path());
  // The identifier belongs to the data folder: after a switch to an empty one, the value from the
  // earlier folder must not be served again.
  EXPECT_NE(SystemInfo::deviceUniqueIdentifier(), second);
  Application::SetPersistentDataPath("");
}

// A new identity would be a new, empty account and a second leaderboard row for the same
// player: a damaged identifier is set aside and the account store that names it says who it was.
TEST(SystemInfo, ADamagedDeviceIdentifierIsRecoveredFromTheAccountStoreThatNamesIt) {
  // A value cut short, an empty file and bytes that are not text: each must be recognised as
  // damage.
  const char* damages[] = {"3f2a9c", "", "\xff\xfe garbage"};
  for (const char* damage : damages) {
    testing::TempFolder folder;
    Application::SetPersistentDataPath(folder.path());
    const std::string id = SystemInfo::deviceUniqueIdentifier();
    // The content is plain text and not a database, so the identifier can only be recovered from
    // the file's name.
    ASSERT_TRUE(Files::WriteAllText(folder / ("cloud-" + id + ".sqlite"), "the account's store"));
    ASSERT_TRUE(Files::WriteAllText(folder / "device_id", damage));
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id) << "damage: " << damage;
    EXPECT_EQ(Files::ReadAllText(folder / "device_id").text, id + "\n");
    // Counts the entries whose name starts with the prefix; rfind with position 0 can match only
    // at the start. Exactly one is expected, so the damaged file is kept and set aside a single
    // time.
    int setAside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      setAside += entry.path().filename().string().rfind("device_id.corrupt-", 0) == 0;
    EXPECT_EQ(setAside, 1);
  }
  Application::SetPersistentDataPath("");
}

TEST(SystemInfo, ModelAndOperatingSystemAreNeverEmpty) {
  EXPECT_FALSE(SystemInfo::deviceModel().empty());
  std::string os = SystemInfo::operatingSystem();
  EXPECT_NE(os.find("Linux"), std::string::npos) << os;
}

}  // namespace
}  // namespace kestrova
