/*
 * Covers text lookup from the bottom up: how CSV lines are split and laid out as a grid, whether
 * the shipped table is complete, and how keys and placeholders become text. Grid cells are
 * addressed by column, then row, with the key in column 0 and the languages in columns 1 to 3.
 */
#include "game/core/loc_manager.h"

#include <gtest/gtest.h>

#include <set>

#include "game/core/string_extensions.h"
#include "platform/device.h"
#include "tests/game/core/core_fixture.h"

namespace kestrova::testing {
namespace {

TEST(CsvReader, RowQuirksAsTheTableIsWritten) {
  // A plain a, a quoted b,c, a quoted say "hi" with doubled quotes, and a final comma.
  auto fields = CSVReader::SplitCsvLine(R"(a,"b,c","say ""hi""",)");
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0], "a");
  EXPECT_EQ(fields[1], "b,c");
  EXPECT_EQ(fields[2], R"(say ""hi"")");  // still doubled; the grid collapses them
  // A leading comma yields an empty first field, though the final comma above yielded none. A
  // carriage return ends a field, so x is followed by an empty one.
  EXPECT_EQ(CSVReader::SplitCsvLine(",x"), (std::vector<std::string>{"", "x"}));
  EXPECT_EQ(CSVReader::SplitCsvLine("x\r"), (std::vector<std::string>{"x", ""}));

  CsvGrid grid = CSVReader::SplitCsvGrid("a,b,c,d\n\"say \"\"hi\"\"\",x\n1,2,3");
  // The grid is one column and one row larger than its data: at most four fields and three lines
  // give 5 by 4. The spare cell at column 4 reads as null.
  EXPECT_EQ(grid.columns(), 5);
  EXPECT_EQ(grid.rows(), 4);
  ASSERT_NE(grid.At(0, 1), nullptr);
  EXPECT_EQ(*grid.At(0, 1), "say \"hi\"");
  EXPECT_EQ(grid.At(4, 0), nullptr);
  EXPECT_EQ(CSVReader::DebugOutputGrid(CSVReader::SplitCsvGrid("a,b\nc")), "a|b||\nc|||\n|||\n");
}

TEST(LocManager, ReadsTheLanguageIdAndTheShippedTable) {
  CoreGame game;
  GameObject::Create("Localization")->AddComponent<LocManager>();
  game.world().Step(1);
  LocManager* loc = LocManager::instance();
  ASSERT_NE(loc, nullptr);
  EXPECT_EQ(loc->currentLanguageID, "en");
  ASSERT_GE(loc->locValues.rows(), 100);
  ASSERT_NE(loc->locValues.At(1, 0), nullptr);
  EXPECT_EQ(*loc->locValues.At(1, 0), "en");
}

TEST(LocManager, EveryShippedKeyIsWrittenInEveryLanguageOnce) {
  TextFile table = Resources::LoadText("localization.csv");
  ASSERT_TRUE(table);
  CsvGrid grid = CSVReader::SplitCsvGrid(table.text);
  std::set<std::string> keys;
  // Row 0 holds the language ids, so keys start at row 1.
  for (int row = 1; row < grid.rows(); ++row) {
    const std::string* key = grid.At(0, row);
    if (!key || key->empty()) continue;  // the line after the last line feed
    EXPECT_TRUE(keys.insert(*key).second) << "twice: " << *key;
    for (int column = 1; column <= 3; ++column) {
      const std::string* text = grid.At(column, row);
      EXPECT_TRUE(text && !text->empty()) << *key << " column " << column;
    }
    EXPECT_EQ(grid.At(4, row), nullptr) << *key << " has an extra field";
  }
  EXPECT_GE(keys.size(), 150u);
}

TEST(Localize, TextsAndFormatsInTheCurrentLanguage) {
  CoreGame game;
  Localization::Instance().SetLanguage("nl");
  EXPECT_EQ(StringExtensions::Localize("RacingHUD.Win"), "Gewonnen!");
  EXPECT_EQ(FormatText(StringExtensions::Localize("GarageUI.VelisaLocked"), "1200"), "Ontgrendeld bij 1200 punten");
  Localization::Instance().SetLanguage("en");
  EXPECT_EQ(FormatText("{0} - available from {1}", "Q17 CLS", "3/15/2027"), "Q17 CLS - available from 3/15/2027");
  // An index with no argument and a name that is not a number stay as written; just {0} is
  // replaced.
  EXPECT_EQ(FormatText("{2} {x} {0}", "a"), "{2} {x} a");
}

}  // namespace
}  // namespace kestrova::testing
