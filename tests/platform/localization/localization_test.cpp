/*
 * Loads small CSV tables into a Localization and checks what a lookup returns as the current
 * language changes. The header row supplies the language codes, and a lookup goes from the current
 * language's column to English and then to the key itself. LogCapture counts the messages that
 * fallbacks and refusals leave behind, so the place where a capture is created decides which
 * messages are counted. Failed loads and refused languages must leave the earlier state in use.
 */
#include "platform/localization/localization.h"

#include <gtest/gtest.h>

#include "platform/log.h"

namespace kestrova {
namespace {

// The rows cover the irregular shapes a table may have: empty cells, a row with one cell, a row
// without a key and a repeated key. Five distinct keys remain, since the orphan row and the second
// WIN add none.
const char* kTable =
    "Key,en,fr,nl\n"
    "WIN,Victory,Victoire,Overwinning\n"
    "RacingHUD.TopLeft.Time,Time {0},Temps {0},Tijd {0}\n"
    "OnlyEnglish,Only in English,,\n"
    "OnlyFrench,,Seulement en français\n"
    "Short,Short\n"
    ",orphan text without a key\n"
    "WIN,Duplicate,Doublon,Dubbel\n";

TEST(Localization, TextOfTheCurrentLanguage) {
  Localization loc;
  auto load = loc.LoadCsv(kTable);
  ASSERT_TRUE(load) << load.error;
  EXPECT_EQ(load.languages, (std::vector<std::string>{"en", "fr", "nl"}));
  EXPECT_EQ(load.keys, 5);
  EXPECT_EQ(loc.currentLanguage(), "en");
  EXPECT_EQ(loc.Get("WIN"), "Victory");  // the first definition of a key stays
  ASSERT_TRUE(loc.SetLanguage("nl"));
  EXPECT_EQ(loc.Get("WIN"), "Overwinning");
  EXPECT_EQ(loc.Get("RacingHUD.TopLeft.Time"), "Tijd {0}");
  // Codes match without regard to case, and the table's own spelling is what currentLanguage()
  // then reports.
  ASSERT_TRUE(loc.SetLanguage("FR"));
  EXPECT_EQ(loc.currentLanguage(), "fr");
  EXPECT_EQ(loc.GetIn("WIN", "nl"), "Overwinning");
}

TEST(Localization, MissingTextFallsBackToEnglishThenTheKeyAndIsLoggedOnce) {
  Localization loc;
  ASSERT_TRUE(loc.LoadCsv(kTable));
  ASSERT_TRUE(loc.SetLanguage("nl"));
  LogCapture log;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(loc.Get("OnlyEnglish"), "Only in English");
    EXPECT_EQ(loc.Get("Short"), "Short");            // row shorter than the header
    EXPECT_EQ(loc.Get("OnlyFrench"), "OnlyFrench");  // no English either: the key
    EXPECT_EQ(loc.Get("No.Such.Key"), "No.Such.Key");
  }
  // Twelve lookups over four keys leave four warnings, one for each key that has no Dutch text.
  EXPECT_EQ(log.CountAt(LogLevel::Warning), 4);
  ASSERT_TRUE(loc.SetLanguage("fr"));
  EXPECT_EQ(loc.Get("OnlyEnglish"), "Only in English");
  EXPECT_EQ(log.CountAt(LogLevel::Warning), 5);  // once per key and language
  ASSERT_TRUE(loc.SetLanguage("en"));
  EXPECT_EQ(loc.Get("OnlyFrench"), "OnlyFrench");
}

TEST(Localization, LanguageSwitchRaisesTheEventAndRefusesUnknownCodes) {
  Localization loc;
  ASSERT_TRUE(loc.LoadCsv(kTable));
  std::vector<std::string> heard;
  auto sub = loc.languageChanged.Subscribe([&](Localization& l) { heard.push_back(l.currentLanguage()); });
  EXPECT_TRUE(loc.SetLanguage("fr"));
  EXPECT_TRUE(loc.SetLanguage("fr"));  // again: texts refresh all the same
  LogCapture log;
  EXPECT_FALSE(loc.SetLanguage("de"));
  EXPECT_FALSE(loc.SetLanguage("../../etc"));
  EXPECT_EQ(loc.currentLanguage(), "fr");
  EXPECT_EQ(heard, (std::vector<std::string>{"fr", "fr"}));
  EXPECT_EQ(log.CountAt(LogLevel::Error), 2);
}

TEST(Localization, ALanguageChosenBeforeTheTableIsCheckedWhenItArrives) {
  Localization loc;
  // With no table loaded there are no columns to check the code against, so it is accepted for
  // now.
  EXPECT_TRUE(loc.SetLanguage("nl"));
  ASSERT_TRUE(loc.LoadCsv(kTable));
  EXPECT_EQ(loc.Get("WIN"), "Overwinning");

  Localization other;
  EXPECT_TRUE(other.SetLanguage("de"));
  LogCapture log;
  ASSERT_TRUE(other.LoadCsv(kTable));
  EXPECT_EQ(other.currentLanguage(), "en");
  EXPECT_TRUE(log.Contains("no \"de\" column"));
}

TEST(Localization, ARefusedTableKeepsThePreviousOne) {
  struct Case {
    const char* name;
    const char* text;
  };
  Localization loc;
  ASSERT_TRUE(loc.LoadCsv(kTable));
  for (const Case& c :
       {Case{"empty", ""}, Case{"header without languages", "Key\nWIN,Victory"},
        Case{"header of non-codes", "Key,English text,\"\"\nWIN,Victory"}, Case{"binary", "\x01\x02,\xff\xfe\n\x00"}}) {
    auto load = loc.LoadCsv(c.text);
    EXPECT_FALSE(load) << c.name;
    EXPECT_FALSE(load.error.empty()) << c.name;
    // A lookup after every failed load shows that the table in use was not cleared.
    EXPECT_EQ(loc.Get("WIN"), "Victory") << c.name;
  }
}

TEST(Localization, ThePackagedTableLoads) {
  Localization loc;
  auto load = loc.LoadResource();
  ASSERT_TRUE(load) << load.error;
  EXPECT_EQ(load.languages, (std::vector<std::string>{"en", "fr", "nl"}));
  EXPECT_GT(load.keys, 0);
  EXPECT_TRUE(loc.HasKey("WIN"));

  // Created after the good load, so the one error counted below comes from the missing file.
  LogCapture log;
  EXPECT_FALSE(loc.LoadResource("no-such-table.csv"));
  EXPECT_TRUE(loc.HasKey("WIN"));
  EXPECT_EQ(log.CountAt(LogLevel::Error), 1);
}

}  // namespace
}  // namespace kestrova
