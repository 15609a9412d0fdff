#include "platform/localization/csv_grid.h"

#include <algorithm>

namespace kestrova {

namespace {

bool IsSeparator(char c) { return c == ',' || c == '\r' || c == '\n'; }

// A quoted field starting at `start` (a double quote): one or more characters where "" counts
// as one, then a closing quote. When the row ends before a lone closing quote, the field
// closes instead at the first quote of the last "" that has content before it, as a
// backtracking match does. Returns the position after the closing quote, or npos.
std::size_t MatchQuoted(std::string_view line, std::size_t start, std::string_view& field) {
  std::size_t at = start + 1;
  std::size_t tokens = 0;
  std::size_t lastPairWithContent = std::string_view::npos;
  while (at < line.size()) {
    if (line[at] != '"') {
      ++at;
      ++tokens;
    } else if (at + 1 < line.size() && line[at + 1] == '"') {
      if (tokens >= 1) lastPairWithContent = at;
      at += 2;
      ++tokens;
    } else {
      if (tokens == 0) return std::string_view::npos;
      field = line.substr(start + 1, at - start - 1);
      return at + 1;
    }
  }
  if (lastPairWithContent == std::string_view::npos) return std::string_view::npos;
  field = line.substr(start + 1, lastPairWithContent - start - 1);
  return lastPairWithContent + 1;
}

}  // namespace

CsvGrid::CsvGrid(int columns, int rows) : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(rows)) {}

const std::string* CsvGrid::At(int column, int row) const {
  if (column < 0 || row < 0 || row >= rows_ || column >= columns_) return nullptr;
  const auto& cells = cells_[static_cast<std::size_t>(row)];
  if (static_cast<std::size_t>(column) >= cells.size()) return nullptr;
  const auto& cell = cells[static_cast<std::size_t>(column)];
  return cell ? &*cell : nullptr;
}

void CsvGrid::Set(int column, int row, std::string text) {
  if (column < 0 || row < 0 || row >= rows_ || column >= columns_) return;
  auto& cells = cells_[static_cast<std::size_t>(row)];
  if (static_cast<std::size_t>(column) >= cells.size()) cells.resize(static_cast<std::size_t>(column) + 1);
  cells[static_cast<std::size_t>(column)] = std::move(text);
}

std::vector<std::string> SplitCsvLine(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t end;
    std::string_view field;
    if (IsSeparator(line[at])) {
      end = at;  // an empty field takes no characters
    } else if (line[at] != '"' || (end = MatchQuoted(line, at, field)) == std::string_view::npos) {
      end = at;
      while (end < line.size() && !IsSeparator(line[end])) ++end;
      field = line.substr(at, end - at);
    }
    fields.emplace_back(field);
    if (end < line.size() && line[end] == ',') ++end;
    // A field that took nothing (an empty field before CR or LF) moves the scan on by one.
    at = end == at ? at + 1 : end;
  }
  return fields;
}

std::string CollapseDoubledQuotes(std::string_view field) {
  std::string text;
  text.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    text += field[i];
    if (field[i] == '"' && i + 1 < field.size() && field[i + 1] == '"') ++i;
  }
  return text;
}

CsvGrid SplitCsvGrid(std::string_view csvText) {
  std::vector<std::vector<std::string>> rows;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = csvText.find('\n', start);
    rows.push_back(
        SplitCsvLine(csvText.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  std::size_t widest = 0;
  for (const auto& row : rows) widest = std::max(widest, row.size());
  CsvGrid grid(static_cast<int>(widest + 1), static_cast<int>(rows.size() + 1));
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x)
      grid.Set(static_cast<int>(x), static_cast<int>(y), CollapseDoubledQuotes(rows[y][x]));
  return grid;
}

}  // namespace kestrova
