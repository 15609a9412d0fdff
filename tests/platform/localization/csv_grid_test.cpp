/*
 * Pins down how CSV text is split, first line by line and then into a sparse grid of cells.
 * SplitCsvLine returns raw fields with doubled quotes still in place, and the cells SplitCsvGrid
 * hands out have them collapsed, which CollapseDoubledQuotes does on its own. The grid reports one
 * column and one row more than the text fills, and At returns null for a cell that was never
 * filled or lies outside.
 */
#include "platform/localization/csv_grid.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using Fields = std::vector<std::string>;

TEST(SplitCsvLine, FieldsAsTheTableReaderSeesThem) {
  struct Case {
    const char* name;
    std::string line;
    Fields fields;
  };
  // The expected values include the odd cases, such as stray quotes and carriage returns, because
  // table text is read with exactly these splits.
  const Case cases[] = {
      {"plain, quoted with comma, quoted with doubled quotes, trailing comma",
       "a,\"b,c\",\"say \"\"hi\"\"\",",
       {"a", "b,c", "say \"\"hi\"\""}},
      {"leading comma gives an empty first field", ",x", {"", "x"}},
      {"trailing carriage return gives an extra empty field", "x\r", {"x", ""}},
      {"trailing comma gives no extra field", "x,", {"x"}},
      {"two quotes alone are a plain field", "\"\"", {"\"\""}},
      {"two quotes then text stay one plain field", "\"\"ab,c", {"\"\"ab", "c"}},
      {"empty fields between commas", "a,,b", {"a", "", "b"}},
      {"only commas", ",,,", {"", "", ""}},
      {"empty line", "", {}},
      {"carriage return inside quotes", "\"a\rb\",c", {"a\rb", "c"}},
      {"text after a closing quote is its own field", "\"ab\"cd,e", {"ab", "cd", "e"}},
      {"unclosed quote closes at its last doubled quote", "\"a\"\"b", {"a", "\"b"}},
      {"unclosed quote with nothing to close on is plain", "\"abc", {"\"abc"}},
      {"a lone quote is plain", "\"", {"\""}},
      {"three quotes", "\"\"\"", {"\"\"\""}},
      {"spaces are kept", " a , b ", {" a ", " b "}},
      {"carriage returns only", "\r\r", {"", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCsvLine(c.line), c.fields) << c.name;
}

TEST(SplitCsvGrid, SizeAndCells) {
  // Three rows of at most four fields: five columns, four rows.
  CsvGrid grid = SplitCsvGrid("Key,en,fr,nl\nWIN,Victory,Victoire\nQUOTE,\"He said \"\"go\"\"\",\"\"");
  EXPECT_EQ(grid.columns(), 5);
  EXPECT_EQ(grid.rows(), 4);
  ASSERT_NE(grid.At(3, 0), nullptr);
  EXPECT_EQ(*grid.At(3, 0), "nl");
  EXPECT_EQ(*grid.At(2, 1), "Victoire");
  EXPECT_EQ(grid.At(3, 1), nullptr);  // never filled
  EXPECT_EQ(*grid.At(1, 2), "He said \"go\"");
  EXPECT_EQ(*grid.At(2, 2), "\"");    // a plain field of two quotes becomes one quote
  EXPECT_EQ(grid.At(4, 0), nullptr);  // the extra column
  EXPECT_EQ(grid.At(0, 3), nullptr);  // the extra row
  // Covers each edge just outside the 5 by 4 grid, negative indexes, and a pair far beyond it.
  for (auto [x, y] :
       {std::pair{-1, 0}, std::pair{0, -1}, std::pair{5, 0}, std::pair{0, 4}, std::pair{1000000, 1000000}})
    EXPECT_EQ(grid.At(x, y), nullptr) << x << "," << y;
}

TEST(SplitCsvGrid, LineEndsAndEmptyText) {
  CsvGrid crlf = SplitCsvGrid("a,b\r\nc\r\n");
  // "a,b\r" has three fields, "c\r" two, and the empty piece after the last line feed none.
  EXPECT_EQ(crlf.columns(), 4);
  // Two line feeds make three pieces, and the extra row makes four. The columns are the three
  // fields of the first line plus one.
  EXPECT_EQ(crlf.rows(), 4);
  EXPECT_EQ(*crlf.At(2, 0), "");
  EXPECT_EQ(*crlf.At(0, 1), "c");
  EXPECT_EQ(crlf.At(0, 2), nullptr);

  CsvGrid empty = SplitCsvGrid("");
  // Empty text is still one piece with no fields, which gives 0 + 1 columns and 1 + 1 rows.
  EXPECT_EQ(empty.columns(), 1);
  EXPECT_EQ(empty.rows(), 2);
  EXPECT_EQ(empty.At(0, 0), nullptr);
}

TEST(SplitCsvGrid, AWideRowDoesNotWidenEveryRow) {
  // 200000 commas and an "x" make 200001 fields in the first row, and the extra column brings the
  // count to 200002. The other rows hold two fields each, so storage has to follow the fields
  // present, not the widest row.
  std::string text(200000, ',');
  text += "x";
  for (int i = 0; i < 20000; ++i) text += "\nk,v";
  CsvGrid grid = SplitCsvGrid(text);  // 200002 × 20002 cells if stored densely
  EXPECT_EQ(grid.columns(), 200002);
  EXPECT_EQ(*grid.At(200000, 0), "x");
  EXPECT_EQ(*grid.At(1, 20000), "v");
  EXPECT_EQ(grid.At(199999, 20000), nullptr);
}

TEST(CollapseDoubledQuotes, PairsBecomeOneLeftToRight) {
  EXPECT_EQ(CollapseDoubledQuotes("\"\"\"\""), "\"\"");
  // The first two quotes become one and the third has no partner, so two remain.
  EXPECT_EQ(CollapseDoubledQuotes("\"\"\""), "\"\"");
  EXPECT_EQ(CollapseDoubledQuotes("a\"b"), "a\"b");
}

}  // namespace
}  // namespace kestrova
