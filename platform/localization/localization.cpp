/*
 * Holds the texts by key and answers lookups in the current language. The loaders for resources
 * and CSV text both end in LoadTable, which builds new tables aside and swaps them in only once
 * the header has named a language, so a refused table leaves the old one in use. A lookup tries
 * the current language, then the fallback language, then returns the key itself. Language codes
 * are normalized both in the header and in SetLanguage, so the two compare equal whatever their
 * case or spacing.
 */
#include "platform/localization/localization.h"

#include <algorithm>
#include <cctype>

#include "platform/device/resources.h"
#include "platform/log.h"

namespace kestrova {

namespace {

// " EN " becomes "en". The casts to unsigned char are needed because the character functions are
// undefined for negative values, which bytes outside ASCII can have.
std::string NormalizedCode(const std::string& code) {
  std::string text;
  for (char c : code)
    if (!std::isspace(static_cast<unsigned char>(c)))
      text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Expects a normalized code: "en" and "deu" pass, "e" and "en-us" do not.
bool LooksLikeLanguageCode(const std::string& code) {
  return code.size() >= 2 && code.size() <= 3 &&
         std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

Localization& Localization::Instance() {
  static Localization instance;
  return instance;
}

LocalizationLoad Localization::LoadTable(const CsvGrid& grid) {
  LocalizationLoad load;
  std::vector<std::string> languages;
  std::vector<int> columns;
  // Column 0 holds the keys, so languages start at 1. Accepted columns keep their grid position: a
  // header of key, EN, notes, DE gives languages en, de and columns 1, 3, and the notes are never
  // read as texts.
  for (int x = 1; x < grid.columns(); ++x) {
    const std::string* cell = grid.At(x, 0);
    if (!cell) continue;
    std::string code = NormalizedCode(*cell);
    if (code.empty()) continue;
    if (!LooksLikeLanguageCode(code) || std::find(languages.begin(), languages.end(), code) != languages.end()) {
      Log::Warning("Localization table: header column " + std::to_string(x) + " (\"" + *cell +
                   "\") is not a new language code; ignored");
      continue;
    }
    languages.push_back(code);
    columns.push_back(x);
  }
  if (languages.empty()) {
    load.error = "the header row names no language";
    return load;
  }

  std::map<std::string, std::vector<std::string>, std::less<>> texts;
  for (int y = 1; y < grid.rows(); ++y) {
    const std::string* key = grid.At(0, y);
    if (!key || key->empty()) continue;
    std::vector<std::string> row;
    row.reserve(columns.size());
    // Each row stores one text per accepted language, in the order of the language list; GetIn
    // relies on this to use a language's position as the index. An absent cell becomes an empty
    // text, which Get treats as missing.
    for (int x : columns) {
      const std::string* cell = grid.At(x, y);
      row.push_back(cell ? *cell : std::string());
    }
    if (!texts.emplace(*key, std::move(row)).second)
      Log::Warning("Localization table: key \"" + *key + "\" is defined again on row " + std::to_string(y) +
                   "; the first one stays");
  }

  languages_ = std::move(languages);
  texts_ = std::move(texts);
  // Misses noted against the old table say nothing about the new one, so they may be logged again.
  reportedMissing_.clear();
  if (std::find(languages_.begin(), languages_.end(), current_) == languages_.end()) {
    std::string fallback = HasLanguage(kFallbackLanguage) ? kFallbackLanguage : languages_.front();
    Log::Warning("Localization table has no \"" + current_ + "\" column; using \"" + fallback + "\"");
    current_ = fallback;
  }
  load.ok = true;
  load.keys = static_cast<int>(texts_.size());
  load.languages = languages_;
  return load;
}

LocalizationLoad Localization::LoadCsv(const std::string& csvText) { return LoadTable(SplitCsvGrid(csvText)); }

LocalizationLoad Localization::LoadResource(const std::string& resourcePath) {
  auto file = Resources::LoadText(resourcePath);
  if (!file) {
    Log::Error("Cannot load the localization table: " + file.error);
    return LocalizationLoad{false, file.error, 0, {}};
  }
  auto load = LoadCsv(file.text);
  if (!load) Log::Error("The localization table " + resourcePath + " was refused: " + load.error);
  return load;
}

bool Localization::HasLanguage(const std::string& code) const {
  return std::find(languages_.begin(), languages_.end(), code) != languages_.end();
}

// An unknown language, an unknown key and an untranslated cell all give an empty string;
// HasLanguage and HasKey tell them apart.
std::string Localization::GetIn(const std::string& key, const std::string& language) const {
  auto column = std::find(languages_.begin(), languages_.end(), language);
  auto row = texts_.find(key);
  if (column == languages_.end() || row == texts_.end()) return "";
  return row->second[static_cast<std::size_t>(column - languages_.begin())];
}

std::string Localization::Get(const std::string& key) const {
  std::string text = GetIn(key, current_);
  if (!text.empty()) return text;
  // When the current language is the fallback, a second lookup would only repeat the same miss.
  std::string fallback = current_ == kFallbackLanguage ? "" : GetIn(key, kFallbackLanguage);
  // The insertion succeeds once per key and language, so a text fetched every frame logs its
  // absence a single time until a load or Clear.
  if (reportedMissing_.emplace(key, current_).second)
    Log::Warning("Localization: no \"" + current_ + "\" text for key \"" + key + "\"; showing " +
                 (fallback.empty() ? "the key" : "the English text"));
  return fallback.empty() ? key : fallback;
}

bool Localization::HasKey(const std::string& key) const { return texts_.find(key) != texts_.end(); }

bool Localization::SetLanguage(const std::string& code) {
  std::string normalized = NormalizedCode(code);
  // Before a table is loaded any well-formed code is kept; the table checks it when it comes.
  bool known = languages_.empty() ? LooksLikeLanguageCode(normalized) : HasLanguage(normalized);
  if (!known) {
    Log::Error("Localization: unknown language \"" + code + "\"; staying in \"" + current_ + "\"");
    return false;
  }
  current_ = normalized;
  // Raised after the change, so listeners that call Get receive the new language. Choosing the
  // current language again also notifies them.
  languageChanged.Invoke(*this);
  return true;
}

// Returns to the state before a load, where SetLanguage accepts any well-formed code; listeners
// are not notified.
void Localization::Clear() {
  languages_.clear();
  texts_.clear();
  reportedMissing_.clear();
  current_ = kFallbackLanguage;
}

}  // namespace kestrova
