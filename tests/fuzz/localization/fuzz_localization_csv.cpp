// Feeds arbitrary text to the localization table reader and checks what it promises: the
// grid has one row per line plus one, no row is wider than the grid, and lookups on a loaded
// table never fail.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/localization/csv_grid.h"
#include "platform/localization/localization.h"
#include "platform/log.h"

using namespace kestrova;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetConsoleLevel(LogLevel::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  CsvGrid grid = SplitCsvGrid(text);
  int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  if (grid.rows() != lines + 1) std::abort();
  for (int y = 0; y < grid.rows(); ++y)
    if (grid.At(grid.columns() - 1, y) || grid.At(grid.columns(), y)) std::abort();
  if (grid.At(0, grid.rows() - 1)) std::abort();

  // Field texts are never longer than their line.
  std::size_t start = 0;
  for (int y = 0; y < lines; ++y) {
    std::size_t end = text.find('\n', start);
    std::string_view line(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
    for (const auto& field : SplitCsvLine(line))
      if (field.size() > line.size()) std::abort();
    start = end + 1;
  }

  Localization loc;
  if (loc.LoadTable(grid)) {
    for (const auto& language : loc.languages()) {
      if (!loc.SetLanguage(language)) std::abort();
      for (int y = 0; y < std::min(grid.rows(), 16); ++y)
        if (const std::string* key = grid.At(0, y)) (void)loc.Get(*key);
    }
  }
  return 0;
}
