#pragma once
// Text by key in the current language.
//
// Table layout (a "localization.csv" read with SplitCsvGrid): row 0 is the header, its
// column 0 any label ("Key") and columns 1.. the language codes ("en", "fr", "nl"). Every
// later row is a key in column 0 and its texts in the language columns. Rows with an empty
// or missing key are skipped; a key defined twice keeps its first row (the second is logged).
// A cell that is empty or missing counts as "no text in that language".
//
// A key without text in the current language falls back to its English text, then to the
// key itself; each such key is logged once (warning) per language.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/event.h"
#include "platform/localization/csv_grid.h"

namespace kestrova {

struct LocalizationLoad {
  bool ok = false;
  std::string error;  // why the table was refused (no header, no language columns)
  int keys = 0;
  std::vector<std::string> languages;
  explicit operator bool() const { return ok; }
};

class Localization {
 public:
  static constexpr const char* kFallbackLanguage = "en";

  // The package's manager, shared by the whole game.
  static Localization& Instance();

  // Replaces the table. A refused table leaves the previous one.
  LocalizationLoad LoadTable(const CsvGrid& grid);
  LocalizationLoad LoadCsv(const std::string& csvText);
  // The packaged resource "localization.csv" (or another name); logs what went wrong.
  LocalizationLoad LoadResource(const std::string& resourcePath = "localization.csv");

  // Text of `key` in the current language, with the fallback above.
  std::string Get(const std::string& key) const;
  // Text of `key` in `language` only; empty when it has none.
  std::string GetIn(const std::string& key, const std::string& language) const;
  bool HasKey(const std::string& key) const;

  // Switches to a language code of the table and raises languageChanged (also when it is
  // already the current one, so that texts refresh). An unknown code is logged and refused.
  // Codes are compared in lower case. Before any table is loaded, a well-formed code is kept
  // and checked when the table arrives (a table without it falls back to "en").
  bool SetLanguage(const std::string& code);
  const std::string& currentLanguage() const { return current_; }
  bool HasLanguage(const std::string& code) const;
  const std::vector<std::string>& languages() const { return languages_; }

  Event<Localization&> languageChanged;

  // Empties the table and sets the language back to "en" (tests). Listeners stay.
  void Clear();

 private:
  std::vector<std::string> languages_;
  std::map<std::string, std::vector<std::string>, std::less<>> texts_;  // key → text per language
  std::string current_ = kFallbackLanguage;
  mutable std::set<std::pair<std::string, std::string>> reportedMissing_;
};

}  // namespace kestrova
