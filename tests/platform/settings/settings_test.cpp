/*
 * Loads settings from a packaged and a user JSON file written to a temporary folder, then reads
 * them back by key. Nested objects become dotted keys, and the user's values replace the packaged
 * ones key by key. The loaded settings are static, so the fixture loads again after each test to
 * clear what it left. One test instead reloads the program's own settings and checks that the
 * needed keys are filled in.
 */
#include "platform/settings/settings.h"

#include <gtest/gtest.h>

#include "platform/device/files.h"
#include "platform/log.h"
#include "tests/platform/device/temp_folder.h"

namespace kestrova {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void TearDown() override { Settings::LoadFrom("", ""); }
  // Returns the full path, ready for LoadFrom. The folder belongs to the fixture, which is made
  // anew for each test, so files of the same name do not meet across tests.
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = folder / name;
    EXPECT_TRUE(Files::WriteAllText(path, text));
    return path;
  }
  testing::TempFolder folder;
};

TEST_F(SettingsTest, TheUserFileOverridesKeyByKey) {
  auto packaged = Write("packaged.json", R"({"supportMail": "support@kestrova.example", "servicesUrl": "",
      "developerAccessCode": "ABCDEFGHIJKL", "endpoints": {"geo": "http://127.0.0.1:8420/geo"}, "retries": 3})");
  auto user =
      Write("user.json",
            R"({"servicesUrl": "http://10.0.0.2:8420", "retries": "5", "endpoints": {"geo": "http://geo.lan/"}})");
  Settings::LoadFrom(packaged, user);
  EXPECT_EQ(Settings::GetString("supportMail"), "support@kestrova.example");
  EXPECT_EQ(Settings::GetString("servicesUrl"), "http://10.0.0.2:8420");
  EXPECT_EQ(Settings::GetString("endpoints.geo"), "http://geo.lan/");
  // The user file gives the number as text, "5", and it still reads as an int and wins over the
  // packaged 3.
  EXPECT_EQ(Settings::GetInt("retries"), 5);
  EXPECT_EQ(Settings::GetString("developerAccessCode"), "ABCDEFGHIJKL");
  EXPECT_EQ(Settings::GetString("absent", "fallback"), "fallback");
  EXPECT_EQ(Settings::GetInt("supportMail", -1), -1);  // text that is no number
  // An object is not a key itself, only its members are. That leaves five: supportMail,
  // servicesUrl, developerAccessCode, endpoints.geo and retries.
  EXPECT_FALSE(Settings::HasKey("endpoints"));
  EXPECT_EQ(Settings::Keys().size(), 5u);

  // A value set in code goes above both files.
  Settings::Override("servicesUrl", "http://override");
  EXPECT_EQ(Settings::GetString("servicesUrl"), "http://override");
}

TEST_F(SettingsTest, ABrokenFileIsLoggedWithItsPositionAndTheOtherStays) {
  auto packaged = Write("packaged.json", R"({"supportMail": "support@kestrova.example"})");
  struct Case {
    const char* text;
    const char* says;
  };
  for (const Case& c : {Case{"{\n  \"servicesUrl\": \"x\",\n  oops\n}", "line 3"}, Case{"[1, 2]", "not an object"},
                        Case{R"({"a": {"b": {"c": 1}}})", "a.b"}, Case{R"({"list": [1]})", "list"}}) {
    auto user = Write("user.json", c.text);
    LogCapture log;
    Settings::LoadFrom(packaged, user);
    ASSERT_EQ(log.CountAt(LogLevel::Error), 1) << c.text;
    std::string line = log.Entries().at(0).message;
    EXPECT_NE(line.find(user), std::string::npos) << line;
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    EXPECT_EQ(Settings::GetString("supportMail"), "support@kestrova.example");
    // In the first case servicesUrl stands before the broken line and is still not taken: a file
    // that fails to parse is dropped whole.
    EXPECT_FALSE(Settings::HasKey("servicesUrl"));
  }
}

TEST_F(SettingsTest, MissingFilesGiveDefaults) {
  LogCapture log;
  Settings::LoadFrom(folder / "none.json", folder / "none either.json");
  EXPECT_EQ(Settings::GetString("supportMail", "d"), "d");
  EXPECT_FALSE(Settings::GetBool("x", false));
  EXPECT_EQ(log.CountAt(LogLevel::Error), 0);  // a missing user file is the normal case
}

TEST_F(SettingsTest, ThePackagedFileNamesEveryAddressTheGameUses) {
  // Takes no paths, so the files of the temporary folder play no part here.
  Settings::Reload();
  for (const char* key : {"developerAccessCode", "supportMail", "sponsorUrl", "storeUrl", "privacyNoticeUrl",
                          "networkDateUrl", "remoteSettingsUrl"})
    EXPECT_FALSE(Settings::GetString(key).empty()) << key;
  // Empty by default: the country is then asked of the game services' own endpoint.
  EXPECT_TRUE(Settings::HasKey("geolocationUrl"));
  // The developer access code must be exactly 12 characters long.
  EXPECT_EQ(Settings::GetString("developerAccessCode").size(), 12u);
}

}  // namespace
}  // namespace kestrova
