#pragma once
// The CSV reading of the localization table.
//
// SplitCsvLine scans a row left to right; at each position it takes, in this order, an empty
// field (next character is a comma, carriage return or line feed; nothing consumed), a
// quoted field ("..." with at least one character, "" inside standing for one character), or
// a plain field (a run of characters other than comma, CR, LF). A field is followed by at
// most one comma, which is consumed; where no field can start the scan skips one character.
// Quoted fields come back without their outer quotes and with their "" still doubled.
// So: a leading comma gives an empty first field, a trailing comma no extra field, a trailing
// CR one extra empty field, and "" alone is a plain field of two quotes.
//
// SplitCsvGrid splits the text at every line feed, parses each row, and makes a grid of
// (widest row + 1) columns by (rows + 1) rows; cell [x, y] is field x of row y with every ""
// turned into ", and cells never filled are null.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// Kept row by row, so a table with one very wide row costs only its own fields.
class CsvGrid {
 public:
  CsvGrid() = default;
  CsvGrid(int columns, int rows);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Null when the cell was never filled or lies outside the grid.
  const std::string* At(int column, int row) const;
  // Fills a cell inside the grid; cells outside it are ignored.
  void Set(int column, int row, std::string text);

 private:
  int columns_ = 0;
  int rows_ = 0;
  std::vector<std::vector<std::optional<std::string>>> cells_;  // [row][column], rows as long as filled
};

std::vector<std::string> SplitCsvLine(std::string_view line);
CsvGrid SplitCsvGrid(std::string_view csvText);
// Every "" replaced by ".
std::string CollapseDoubledQuotes(std::string_view field);

}  // namespace kestrova
