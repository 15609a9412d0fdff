/*
 * Prepares the language identifier and the localization table at start-up. LocManager registers
 * itself in Awake, ahead of the Start calls that may look it up, and fills its two fields in
 * Start. CSVReader works apart from it and only logs a parsed table.
 */
#include "game/core/loc_manager.h"

#include "game/core/player_data.h"
#include "game/core/profile_keys.h"
#include "platform/device.h"
#include "platform/log.h"

namespace kestrova {

std::string LanguageCodeForSystem() {
  switch (SystemInfo::systemLanguage()) {
    case SystemLanguage::French: return "fr";
    case SystemLanguage::Dutch: return "nl";
    default: return "en";
  }
}

void LocManager::Awake() { RegisterSingleton(this); }

void LocManager::Start() {
  PlayerData* profile = PlayerData::instance();
  // Without a profile the device store answers alone, with the same key and default.
  currentLanguageID = profile ? profile->GetString(profile_keys::kLanguageID, "en")
                              : PlayerPrefs::GetString(profile_keys::kLanguageID, "en");
  TextFile table = Resources::LoadText("localization.csv");
  if (!table) {
    Log::Error("localization.csv cannot be read: " + table.error);
    // currentLanguageID is already set here; locValues stays as it was.
    return;
  }
  locValues = SplitCsvGrid(table.text);
}

std::string CSVReader::DebugOutputGrid(const CsvGrid& grid) {
  std::string text;
  for (int y = 0; y < grid.rows(); ++y) {
    for (int x = 0; x < grid.columns(); ++x) {
      // A missing cell still gets its separator, so columns stay countable: "a", none, "c" prints
      // a||c|.
      if (const std::string* cell = grid.At(x, y)) text += *cell;
      text += "|";
    }
    text += "\n";
  }
  return text;
}

void CSVReader::Start() {
  TextFile table = Resources::LoadText(csvFile);
  if (!table) {
    Log::Error(csvFile + " cannot be read: " + table.error);
    return;
  }
  CsvGrid grid = SplitCsvGrid(table.text);
  Log::Info("size = " + std::to_string(grid.columns()) + "," + std::to_string(grid.rows()));
  Log::Info(DebugOutputGrid(grid));
}

}  // namespace kestrova
